#pragma once

#include <QByteArray>
#include <QString>

#include "GixCore/io/inputstreams.h"
#include "GixCore/io/ioadapter.h"

namespace Gix {

// A local file, read through a 1 MiB buffer so that byte-wise scanning with
// push-back rarely reaches the file system. Reads a stream (a FIFO, a pipe,
// a terminal) to its last byte without seeking: a refill keeps the last
// kKeepBackSize bytes before it, so that moving back never needs a seek
// there, and a wait for a stream's data ends when the program is
// interrupted (IOInterruption), as a read error.
class LocalFileAdapter : public IOAdapter {
    Q_OBJECT
public:
    static constexpr qint64 kBufferSize = 1048576;
    // Beyond the longest push-back of our parsers (a gene format field).
    static constexpr qint64 kKeepBackSize = 131072;

    explicit LocalFileAdapter(IOAdapterFactory* factory);
    ~LocalFileAdapter() override;

    // A file that exists but cannot be opened for reading leaves the reason
    // as read error. A stream is opened through InputStreams.
    bool open(const GUrl& url, IOMode mode) override;
    bool isOpen() const override;
    void close() override;

    // Stops early at the end of the file, or when the file cannot be read,
    // which it remembers as a read error.
    qint64 readBlock(char* buffer, qint64 size) override;
    qint64 writeBlock(const char* buffer, qint64 size) override;
    // On a stream, forward by reading, and back only within the buffer.
    bool skip(qint64 bytes) override;
    // -1 for a stream, whose size is not known.
    qint64 bytesLeft() const override;
    // 0 for a stream until its end.
    int progressPercent() const override;
    qint64 position() const override;
    GUrl url() const override;

    bool isStream() const { return stream; }

private:
    bool openForReading();
    // Reads more after the buffer's end; 0 at the end of the file, -1 on a
    // read error. Only when every buffered byte is delivered.
    qint64 refill();
    qint64 readFile(char* data, qint64 size);
    void setSystemError(int error);

    int descriptor = -1;
    QString fileName;
    bool stream = false;
    InputStreams::Claim streamClaim;
    bool endReached = false;
    qint64 fileSize = 0;
    QByteArray buffer;
    // The file offset of the buffer's first byte.
    qint64 bufferStart = 0;
    qint64 bufferFill = 0;
    qint64 bufferPosition = 0;
};

} // namespace Gix
