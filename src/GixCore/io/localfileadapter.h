#pragma once

#include <QByteArray>
#include <QFile>

#include <memory>

#include "GixCore/io/ioadapter.h"

namespace Gix {

// A plain local file, read through a 1 MiB buffer so that byte-wise scanning
// with push-back rarely reaches the file system.
class LocalFileAdapter : public IOAdapter {
    Q_OBJECT
public:
    static constexpr qint64 kBufferSize = 1048576;

    explicit LocalFileAdapter(IOAdapterFactory* factory);
    ~LocalFileAdapter() override;

    // A file that exists but cannot be opened for reading leaves the reason
    // as read error.
    bool open(const GUrl& url, IOMode mode) override;
    bool isOpen() const override;
    void close() override;

    // Stops early at the end of the file, or when the file cannot be read,
    // which it remembers as a read error.
    qint64 readBlock(char* buffer, qint64 size) override;
    qint64 writeBlock(const char* buffer, qint64 size) override;
    bool skip(qint64 bytes) override;
    qint64 bytesLeft() const override;
    int progressPercent() const override;
    qint64 position() const override;
    GUrl url() const override;

private:
    std::unique_ptr<QFile> file;
    QByteArray buffer;
    qint64 bufferFill = 0;
    qint64 bufferPosition = 0;
};

} // namespace Gix
