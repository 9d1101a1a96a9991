#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

namespace Gix {

// A write-only device over a file descriptor that keeps the system's reason
// for the first write that failed. QFile reports a write the disk cut short
// as "Unknown error", and standard output's buffer fails silently at exit;
// a listing written here either reaches its last byte or says why not.
class CheckedWriteDevice : public QIODevice {
public:
    // Writes to `descriptor`, which stays open after finish(): standard
    // output, say.
    static std::unique_ptr<CheckedWriteDevice> forDescriptor(int descriptor);
    // Creates `path`, which must not exist yet, with the user's default mode;
    // or, unless `createNew`, opens what is there (a device, a FIFO) without
    // truncating it. Null, with the system's reason in `reason`, when that
    // fails.
    static std::unique_ptr<CheckedWriteDevice> openPath(const QString& path, bool createNew, QString& reason);

    ~CheckedWriteDevice() override;

    bool isSequential() const override { return true; }

    // Closes the device and what it opened. A descriptor it did not open is
    // left open, but a duplicate of it is closed, so that a file system that
    // reports write errors only at close (NFS) is heard. False, with the
    // reason in failureReason(), when this or any write before it failed.
    [[nodiscard]] bool finish();
    bool hasFailed() const { return !failure.isEmpty(); }
    // The system's words ("No space left on device"); empty while all went
    // well.
    const QString& failureReason() const { return failure; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    CheckedWriteDevice(int descriptor, bool ownsDescriptor);
    void fail(int error);

    int descriptor;
    bool ownsDescriptor;
    QString failure;
};

} // namespace Gix
