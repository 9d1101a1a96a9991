/*
 * Keeps a process-wide table of opened streams, keyed by device and inode, so that two paths to
 * one stream share an entry. A reader claims the entry, receives the descriptor and the bytes
 * already taken, and must release it before another claim can succeed. The mutex is held only
 * inside claim and release; between them the claimed flag keeps other readers out.
 */
#include "GixCore/io/inputstreams.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace Gix {

namespace {

struct StreamKey {
    dev_t device;
    ino_t inode;
    bool operator==(const StreamKey& other) const { return device == other.device && inode == other.inode; }
};

size_t qHash(const StreamKey& key, size_t seed = 0) {
    return ::qHash(static_cast<quint64>(key.device), seed) ^ ::qHash(static_cast<quint64>(key.inode), seed);
}

// An entry stays replayable while head holds every byte taken so far; once that is lost, further
// claims are refused.
struct OpenStream {
    int descriptor = -1;
    QByteArray head;
    bool claimed = false;
    bool replayable = true;
    bool ended = false;
};

QMutex streamsMutex;
QHash<StreamKey, OpenStream>& openStreams() {
    static QHash<StreamKey, OpenStream> streams;
    return streams;
}

QString tr(const char* text) {
    return QCoreApplication::translate("Gix::InputStreams", text);
}

bool isStreamMode(mode_t mode) {
    return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISBLK(mode);
}

} // namespace

// stat follows links, so a link to a FIFO counts as a stream; a path that cannot be examined does
// not.
bool InputStreams::isStream(const QString& path) {
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && isStreamMode(status.st_mode);
}

bool InputStreams::claim(const QString& path, Claim& claim, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const StreamKey key{status.st_dev, status.st_ino};
    QMutexLocker locker(&streamsMutex);
    // Inserts a default entry for a stream not seen before, whose descriptor of -1 leads to the
    // open below.
    OpenStream& stream = openStreams()[key];
    if (stream.claimed) {
        error = tr("it is a stream, and another part of the program reads it");
        return false;
    }
    if (!stream.replayable) {
        error = tr("it is a stream (a pipe or FIFO) that was read already, and a stream can be read only once");
        return false;
    }
    if (stream.descriptor < 0) {
        // Without O_NONBLOCK a FIFO's open would wait for a writer, where no
        // quit signal can end the wait; the reads wait for data instead.
        stream.descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (stream.descriptor < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            // Drops the entry just inserted, so the table keeps no stream that failed to open.
            openStreams().remove(key);
            return false;
        }
    }
    stream.claimed = true;
    claim.device = key.device;
    claim.inode = key.inode;
    claim.descriptor = stream.ended ? -1 : stream.descriptor;
    claim.head = stream.head;
    return true;
}

void InputStreams::release(const Claim& claim, const QByteArray& readFromStart, bool keptAll, bool ended) {
    QMutexLocker locker(&streamsMutex);
    OpenStream& stream = openStreams()[StreamKey{claim.device, claim.inode}];
    stream.claimed = false;
    stream.replayable = keptAll;
    // Replaces the old head instead of adding to it, so readFromStart must include the bytes that
    // the claim handed out in its head.
    stream.head = keptAll ? readFromStart : QByteArray();
    // The descriptor stays open even so: it keeps the stream's inode from
    // being reused for another while the entry names it.
    stream.ended = stream.ended || ended;
}

} // namespace Gix
