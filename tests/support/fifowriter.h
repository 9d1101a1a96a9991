#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace Gix {

// A FIFO at a path, and a thread that feeds it `content` in pieces of odd
// sizes, as a slow pipeline does, once a reader has opened it. A reader that
// never comes leaves no thread waiting: the writer stops with this object.
class FifoWriter {
public:
    // Makes the FIFO; `isValid` tells whether that worked.
    explicit FifoWriter(const QString& path);
    ~FifoWriter();

    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool isValid() const { return valid; }
    const QString& path() const { return fifoPath; }
    // Starts the writer; call at most once.
    void feed(const QByteArray& content);

private:
    QString fifoPath;
    bool valid = false;
    std::thread writer;
    std::atomic<bool> stopping{false};
};

} // namespace Gix
