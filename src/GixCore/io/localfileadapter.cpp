/*
 * Reads a local file block by block through one buffer and writes to it directly. QFile's position
 * is the end of the buffered bytes, so the logical position is that minus the bytes not yet handed
 * out; skip and position rely on this. Holding a QFile object is what counts as open, so it is
 * created in open() and dropped in close().
 */
#include "GixCore/io/localfileadapter.h"

#include <cstring>

#include "GixCore/globals/recoverycheck.h"

namespace Gix {

namespace {

QIODevice::OpenMode openModeFor(IOMode mode) {
    switch (mode) {
        case IOMode::Read:
            return QIODevice::ReadOnly;
        case IOMode::Write:
            return QIODevice::WriteOnly | QIODevice::Truncate;
        case IOMode::Append:
            return QIODevice::WriteOnly | QIODevice::Append;
    }
    return QIODevice::NotOpen;
}

const QString kNotOpened = QStringLiteral("Adapter is not opened!");

} // namespace

LocalFileAdapter::LocalFileAdapter(IOAdapterFactory* factory)
    : IOAdapter(factory), buffer(static_cast<int>(kBufferSize), Qt::Uninitialized) {
}

LocalFileAdapter::~LocalFileAdapter() {
    // close() fails a recovery check on a closed adapter.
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
    file = std::make_unique<QFile>(url.getURLString());
    if (!file->open(openModeFor(mode))) {
        // Why a file that is there cannot be read (a directory, no
        // permission) is worth telling; a missing file explains itself.
        if (mode == IOMode::Read && file->exists()) {
            setReadError(tr("Cannot read file %1: %2").arg(file->fileName(), file->errorString()));
        }
        // isOpen() tests only the pointer, so a file that failed to open must be dropped.
        file.reset();
        return false;
    }
    bufferFill = 0;
    bufferPosition = 0;
    return true;
}

bool LocalFileAdapter::isOpen() const {
    return file != nullptr;
}

void LocalFileAdapter::close() {
    RECOVERY_CHECK(isOpen(), kNotOpened, );
    file->close();
    file.reset();
    bufferFill = 0;
    bufferPosition = 0;
}

qint64 LocalFileAdapter::readBlock(char* data, qint64 size) {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    qint64 copied = 0;
    while (copied < size) {
        if (bufferPosition == bufferFill) {
            const qint64 read = file->read(buffer.data(), kBufferSize);
            // Bytes copied before the failure are still returned, so the caller learns of it from
            // hasReadError().
            if (read < 0) {
                setReadError(tr("Cannot read file %1: %2").arg(file->fileName(), file->errorString()));
                break;
            }
            bufferFill = read;
            bufferPosition = 0;
        }
        const qint64 pass = qMin(size - copied, bufferFill - bufferPosition);
        // Nothing left after a refill is the end of the file; without this test the loop would
        // never finish.
        if (pass == 0) {
            break;
        }
        std::memcpy(data + copied, buffer.constData() + bufferPosition, static_cast<size_t>(pass));
        bufferPosition += pass;
        copied += pass;
    }
    return copied;
}

qint64 LocalFileAdapter::writeBlock(const char* data, qint64 size) {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    return file->write(data, size);
}

bool LocalFileAdapter::skip(qint64 bytes) {
    RECOVERY_CHECK(isOpen(), kNotOpened, false);
    const qint64 target = bufferPosition + bytes;
    // Inside the buffered bytes only the index moves, which keeps short push-backs cheap.
    if (target >= 0 && target < bufferFill) {
        bufferPosition = target;
        return true;
    }
    // With QFile at 2097152, a full buffer of 1048576 and 10 bytes of it used, skip(-30) gives
    // 2097152 - 1048576 + 10 - 30 = 1048556.
    const qint64 filePosition = file->pos() - bufferFill + bufferPosition + bytes;
    // Refused before anything moves: a failed skip leaves the stream where it was.
    if (filePosition < 0) {
        return false;
    }
    // The buffer no longer matches the new place; emptying it makes the next read refill from
    // there.
    bufferFill = 0;
    bufferPosition = 0;
    return file->seek(filePosition);
}

qint64 LocalFileAdapter::bytesLeft() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    return file->size() - position();
}

int LocalFileAdapter::progressPercent() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, 0);
    const qint64 size = file->size();
    // An empty file has been read completely as soon as it is open.
    if (size == 0) {
        return 100;
    }
    // The fraction is cut off: 999 of 1000 bytes gives 99, not 100.
    return static_cast<int>(static_cast<double>(position()) * 100.0 / static_cast<double>(size));
}

qint64 LocalFileAdapter::position() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, -1);
    return file->pos() - bufferFill + bufferPosition;
}

GUrl LocalFileAdapter::url() const {
    RECOVERY_CHECK(isOpen(), kNotOpened, GUrl());
    return GUrl(file->fileName());
}

} // namespace Gix
