#include "dbi_sqlite/sqlitefilehold.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Gix {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

struct HeldFile {
    int descriptor = -1;
    int holds = 0;
};

// The files this process holds. Every use, the closing of a descriptor
// included, runs under the mutex: a hold taken at the same time on the same
// file must not have its connection's locks dropped by that close.
struct HeldFiles {
    QMutex mutex;
    std::map<FileKey, HeldFile> files;
};

// Never destroyed: a connection that a static object owns closes after the
// statics of this file are gone, at the exit of the process.
HeldFiles& heldFiles() {
    static HeldFiles* const held = new HeldFiles;
    return *held;
}

// 0, or why `path` is no regular file to hold.
int statRegularFile(const QString& path, FileKey& key) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return errno;
    }
    if (!S_ISREG(info.st_mode)) {
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
    key = FileKey(info.st_dev, info.st_ino);
    return 0;
}

// Non-blocking: a path that became a FIFO since it was looked at must not
// hang the open.
int openToRead(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Open file description locks belong to the descriptor, not to the process:
// two holds of one process conflict with a probe of that process as well,
// and neither touches SQLite's per-process locks.
#ifdef F_OFD_SETLK
struct flock holdByte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = SQLiteFileHold::kHoldByte;
    lock.l_len = 1;
    return lock;
}

void lockShared(int descriptor) {
    struct flock lock = holdByte(F_RDLCK);
    ::fcntl(descriptor, F_OFD_SETLK, &lock);
}

bool lockedElsewhere(int descriptor) {
    struct flock lock = holdByte(F_WRLCK);
    return ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}
#else
void lockShared(int descriptor) {
    ::flock(descriptor, LOCK_SH | LOCK_NB);
}

bool lockedElsewhere(int descriptor) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        ::flock(descriptor, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}
#endif

} // namespace

SQLiteFileHold::SQLiteFileHold(dev_t device, ino_t inode) : device(device), inode(inode) {
}

std::unique_ptr<SQLiteFileHold> SQLiteFileHold::take(const QString& path, QString& reason) {
    HeldFiles& held = heldFiles();
    QMutexLocker locker(&held.mutex);
    FileKey key;
    const int statError = statRegularFile(path, key);
    if (statError != 0) {
        reason = QString::fromLocal8Bit(std::strerror(statError));
        return nullptr;
    }
    HeldFile& file = held.files[key];
    if (file.holds == 0) {
        file.descriptor = openToRead(path);
        if (file.descriptor < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            held.files.erase(key);
            return nullptr;
        }
        // A file system without locks still serves the file; only isHeld
        // cannot see this hold then.
        lockShared(file.descriptor);
    }
    file.holds++;
    return std::unique_ptr<SQLiteFileHold>(new SQLiteFileHold(key.first, key.second));
}

SQLiteFileHold::~SQLiteFileHold() {
    HeldFiles& held = heldFiles();
    QMutexLocker locker(&held.mutex);
    const auto found = held.files.find(FileKey(device, inode));
    if (found == held.files.end() || --found->second.holds > 0) {
        return;
    }
    ::close(found->second.descriptor);
    held.files.erase(found);
}

bool SQLiteFileHold::isHeld(const QString& path) {
    HeldFiles& held = heldFiles();
    QMutexLocker locker(&held.mutex);
    FileKey key;
    if (statRegularFile(path, key) != 0) {
        return false;
    }
    if (held.files.count(key) > 0) {
        return true;
    }
    // This process has no connection to the file (they all hold it), so the
    // probe's descriptor closes without dropping any lock of SQLite's.
    const int descriptor = openToRead(path);
    if (descriptor < 0) {
        return false;
    }
    const bool inUse = lockedElsewhere(descriptor);
    ::close(descriptor);
    return inUse;
}

} // namespace Gix
