/*
 * Reads and writes a local file or stream through a POSIX descriptor. Reading goes through one
 * buffer: readBlock() copies out of it and calls refill() once all of it is delivered, refill()
 * appends what readFile() fetches, and skip() moves inside the buffer before it seeks or reads on.
 * These methods share the rule that the logical position is bufferStart plus bufferPosition, with
 * bufferPosition never beyond bufferFill. Writing bypasses the buffer. An open adapter must be
 * closed before it can be opened again.
 */
#include "GixCore/io/localfileadapter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/iointerruption.h"

namespace Gix {

namespace {

// The umask takes its bits away from this: with umask 022 a new file gets 0644.
constexpr mode_t kNewFileMode = 0666;

const QString kNotOpened = QStringLiteral("Adapter is not opened!");

int openFlagsFor(IOMode mode) {
    switch (mode) {
        case IOMode::Read:
            return O_RDONLY | O_CLOEXEC;
        case IOMode::Write:
            return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
        case IOMode::Append:
            return O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    }
    // Reached only by a value outside the enumerators; open() then makes no system call and
    // returns false.
    return -1;
}

} // namespace

LocalFileAdapter::LocalFileAdapter(IOAdapterFactory* factory)
    : IOAdapter(factory), buffer(static_cast<int>(kBufferSize), Qt::Uninitialized) {
}

LocalFileAdapter::~LocalFileAdapter() {
    // close() treats a closed adapter as a caller's mistake, so it is asked first.
    if (isOpen()) {
        close();
    }
}

bool LocalFileAdapter::open(const GUrl& url, IOMode mode) {
    RECOVERY_CHECK(!isOpen(), QStringLiteral("Adapter is already opened!"), false);
    if (url.getURLString().isEmpty()) {
        return false;
    }
    clearReadError();
    fileName = url.getURLString();
    stream = false;
    endReached = false;
    bufferStart = 0;
    bufferFill = 0;
    bufferPosition = 0;
    if (mode == IOMode::Read) {
        return openForReading();
    }
    const int flags = openFlagsFor(mode);
    if (flags >= 0) {
        descriptor = ::open(QFile::encodeName(fileName).constData(), flags, kNewFileMode);
    }
    return descriptor >= 0;
}

bool LocalFileAdapter::openForReading() {
    if (InputStreams::isStream(fileName)) {
        QString reason;
        if (!InputStreams::claim(fileName, streamClaim, reason)) {
            setReadError(tr("Cannot read file %1: %2").arg(fileName, reason));
            return false;
        }
        stream = true;
        descriptor = streamClaim.descriptor;
        // The claim's head is delivered before anything read from the descriptor, and its first
        // byte is position 0.
        bufferFill = streamClaim.head.size();
        std::memcpy(buffer.data(), streamClaim.head.constData(), static_cast<size_t>(bufferFill));
        streamClaim.head.clear();
        // Without a descriptor the head is all there is, so refill() must not try to read more.
        endReached = descriptor < 0;
        return true;
    }
    descriptor = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // Why a file that is there cannot be read (no permission) is worth
        // telling; a missing file explains itself.
        if (errno != ENOENT) {
            setSystemError(errno);
        }
        return false;
    }
    struct stat status = {};
    // Opening a directory read-only succeeds and only the later read would fail, so it is turned
    // down here with a clear reason.
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        setReadError(tr("Cannot read file %1: %2").arg(fileName, tr("file to open is a directory")));
        ::close(descriptor);
        descriptor = -1;
        return false;
    }
    return true;
}

bool LocalFileAdapter::isOpen() const {
    // A stream whose claim brought only a head has no descriptor but is open all the same.
    return descriptor >= 0 || stream;
}

void LocalFileAdapter::close() {
    RECOVERY_CHECK(isOpen(), kNotOpened, );
    if (stream) {
        // Every byte since the start is still here unless a refill let some go.
        const bool keptAll = bufferStart == 0;
        // The cut is at bufferFill, not bufferPosition: bytes read ahead but not delivered are
        // gone from the descriptor too, so they must go back with the rest.
        InputStreams::release(streamClaim, keptAll ? buffer.left(static_cast<int>(bufferFill)) : QByteArray(),
                              keptAll, endReached);
    } else {
        ::close(descriptor);
    }
    descriptor = -1;
    stream = false;
    bufferStart = 0;
    bufferFill = 0;
    bufferPosition = 0;
}

qint64 LocalFileAdapter::readBlock(char* data, qint64 size) {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    qint64 copied = 0;
    while (copied < size) {
        // The end and a failed read both stop the loop with a short count, so a caller tells them
        // apart by the read error, not by the result.
        if (bufferPosition == bufferFill && refill() <= 0) {
            break;
        }
        const qint64 pass = qMin(size - copied, bufferFill - bufferPosition);
        std::memcpy(data + copied, buffer.constData() + bufferPosition, static_cast<size_t>(pass));
        bufferPosition += pass;
        copied += pass;
    }
    return copied;
}

qint64 LocalFileAdapter::refill() {
    if (endReached) {
        return 0;
    }
    // A full buffer makes room by moving its last kKeepBackSize bytes to the front: 1048576 -
    // 131072 = 917504 bytes are dropped, bufferStart grows by as much, and up to 917504 new bytes
    // fit behind the kept ones. The logical position stays the same, because everything was
    // delivered and bufferPosition was at the old end.
    if (bufferFill == kBufferSize) {
        const qint64 dropped = bufferFill - kKeepBackSize;
        std::memmove(buffer.data(), buffer.constData() + dropped, static_cast<size_t>(kKeepBackSize));
        bufferStart += dropped;
        bufferFill = kKeepBackSize;
        bufferPosition = kKeepBackSize;
    }
    const qint64 read = readFile(buffer.data() + bufferFill, kBufferSize - bufferFill);
    if (read == 0) {
        endReached = true;
    }
    if (read > 0) {
        bufferFill += read;
    }
    return read;
}

// A read may return fewer bytes than asked long before the end, as a pipe
// does: only 0 is the end.
qint64 LocalFileAdapter::readFile(char* data, qint64 size) {
    if (descriptor < 0) {
        return 0;
    }
    for (;;) {
        if (stream && !IOInterruption::waitReadable(descriptor)) {
            if (errno == EINTR) {
                setReadError(tr("Reading %1 was interrupted").arg(fileName));
            } else {
                setSystemError(errno);
            }
            return -1;
        }
        const ssize_t read = ::read(descriptor, data, static_cast<size_t>(size));
        if (read >= 0) {
            return read;
        }
        // A signal or a descriptor with nothing to give yet is no failure: the loop tries again,
        // and for a stream that means waiting in waitReadable() first.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            setSystemError(errno);
            return -1;
        }
    }
}

qint64 LocalFileAdapter::writeBlock(const char* data, qint64 size) {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    qint64 written = 0;
    while (written < size) {
        const ssize_t pass = ::write(descriptor, data + written, static_cast<size_t>(size - written));
        if (pass < 0 && errno == EINTR) {
            continue;
        }
        if (pass <= 0) {
            // Bytes already written are reported even when a later pass fails, so a result below
            // size also means failure; -1 means nothing was written.
            return written > 0 ? written : -1;
        }
        written += pass;
    }
    return written;
}

bool LocalFileAdapter::skip(qint64 bytes) {
    RECOVERY_CHECK(isOpen(), kNotOpened, false);
    // Relative to the buffer's first byte, like bufferPosition: negative lies before the buffer,
    // above bufferFill lies beyond it.
    const qint64 target = bufferPosition + bytes;
    if (target >= 0 && target <= bufferFill) {
        bufferPosition = target;
        return true;
    }
    if (stream) {
        if (target < 0) {
            return false;
        }
        // Reads on and passes over the bytes. With bufferPosition 100, bufferFill 300 and a skip
        // of 500, target is 600 and left 300; a refill of 200 bytes leaves 100 for the next round.
        // bufferPosition goes to the end first because refill() expects every byte delivered.
        for (qint64 left = target - bufferFill; left > 0;) {
            bufferPosition = bufferFill;
            if (refill() <= 0) {
                return false;
            }
            const qint64 pass = qMin(left, bufferFill - bufferPosition);
            bufferPosition += pass;
            left -= pass;
        }
        return true;
    }
    const qint64 filePosition = bufferStart + target;
    // Refused before anything moves: a failed skip leaves the stream where it was.
    if (filePosition < 0 || ::lseek(descriptor, filePosition, SEEK_SET) < 0) {
        return false;
    }
    // The buffer no longer matches the descriptor's offset, so it is emptied and starts at the new
    // place; the end, if seen before, may lie ahead again.
    bufferStart = filePosition;
    bufferFill = 0;
    bufferPosition = 0;
    endReached = false;
    return true;
}

qint64 LocalFileAdapter::bytesLeft() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    struct stat status = {};
    if (stream || ::fstat(descriptor, &status) != 0) {
        return -1;
    }
    return status.st_size - position();
}

int LocalFileAdapter::progressPercent() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, 0);
    if (stream) {
        // The end can be known while buffered bytes still wait to be read, hence both conditions.
        return endReached && bufferPosition == bufferFill ? 100 : 0;
    }
    struct stat status = {};
    // An empty file has been read completely as soon as it is open.
    if (::fstat(descriptor, &status) != 0 || status.st_size == 0) {
        return 100;
    }
    // The fraction is cut off, so 999 of 1000 bytes give 99 and 100 appears only once the whole
    // size is passed.
    return static_cast<int>(static_cast<double>(position()) * 100.0 / static_cast<double>(status.st_size));
}

qint64 LocalFileAdapter::position() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    return bufferStart + bufferPosition;
}

GUrl LocalFileAdapter::url() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, GUrl());
    return GUrl(fileName);
}

// Takes the error as a value, since the calls that build the message may change errno.
void LocalFileAdapter::setSystemError(int error) {
    setReadError(tr("Cannot read file %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace Gix
