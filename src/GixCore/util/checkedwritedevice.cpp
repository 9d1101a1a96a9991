#include "GixCore/util/checkedwritedevice.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Gix {

std::unique_ptr<CheckedWriteDevice> CheckedWriteDevice::forDescriptor(int descriptor) {
    std::unique_ptr<CheckedWriteDevice> device(new CheckedWriteDevice(descriptor, false));
    device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return device;
}

std::unique_ptr<CheckedWriteDevice> CheckedWriteDevice::openPath(const QString& path, bool createNew,
                                                                 QString& reason) {
    // 0666 before the umask is the mode every other program gives a new file.
    const int flags = O_WRONLY | O_CLOEXEC | (createNew ? O_CREAT | O_EXCL : 0);
    int descriptor = -1;
    do {
        descriptor = ::open(QFile::encodeName(path).constData(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<CheckedWriteDevice> device(new CheckedWriteDevice(descriptor, true));
    device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return device;
}

CheckedWriteDevice::CheckedWriteDevice(int descriptor, bool ownsDescriptor)
    : descriptor(descriptor), ownsDescriptor(ownsDescriptor) {
}

CheckedWriteDevice::~CheckedWriteDevice() {
    if (descriptor >= 0 && ownsDescriptor) {
        ::close(descriptor);
    }
}

bool CheckedWriteDevice::finish() {
    if (descriptor < 0) {
        return !hasFailed();
    }
    const int closed = ownsDescriptor ? descriptor : ::dup(descriptor);
    descriptor = -1;
    // After a failed close the descriptor is gone all the same: no retry.
    if (closed >= 0 && ::close(closed) != 0 && errno != EINTR && !hasFailed()) {
        fail(errno);
    }
    QIODevice::close();
    return !hasFailed();
}

qint64 CheckedWriteDevice::readData(char*, qint64) {
    return -1;
}

qint64 CheckedWriteDevice::writeData(const char* data, qint64 size) {
    // One failure ends the output: bytes after a gap would pass for a whole
    // file.
    if (hasFailed() || descriptor < 0) {
        return -1;
    }
    qint64 written = 0;
    while (written < size) {
        const ssize_t step = ::write(descriptor, data + written, static_cast<size_t>(size - written));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            // A write that took nothing and gave no reason is a full device.
            fail(step < 0 ? errno : ENOSPC);
            return -1;
        }
        written += step;
    }
    return written;
}

void CheckedWriteDevice::fail(int error) {
    failure = QString::fromLocal8Bit(std::strerror(error));
    setErrorString(failure);
}

} // namespace Gix
