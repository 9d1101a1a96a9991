#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace Gix {

// A FIFO at a path, and a process that feeds it `content` in blocks of an
// odd size, as a slow pipeline does, once a reader has opened it. A process
// rather than a thread: a test program that forks must not start threads
// under ThreadSanitizer. A reader that never comes leaves nothing waiting:
// the writer ends with this object.
class FifoWriter {
public:
    // Makes the FIFO; `isValid` tells whether that worked.
    explicit FifoWriter(const QString& path);
    ~FifoWriter();

    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool isValid() const { return valid; }
    const QString& path() const { return fifoPath; }
    // Starts the writer, with the content in a file beside the FIFO; call
    // at most once.
    void feed(const QByteArray& content);

private:
    QString fifoPath;
    bool valid = false;
    QProcess writer;
};

} // namespace Gix
