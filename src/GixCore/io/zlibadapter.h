#pragma once

#include <memory>

#include "GixCore/io/ioadapter.h"

namespace Gix {

class LocalFileAdapter;

// A gzip file over a plain file adapter. Reading inflates every member of the
// file in turn, as bgzip writes them, and keeps the last 32 KiB inflated so
// that a reader can move back. A file that ends inside a member, or corrupt
// data, is a read error, never a normal end.
class ZlibAdapter : public IOAdapter {
    Q_OBJECT
public:
    static constexpr int kTransferBufferSize = 16384;
    static constexpr int kHistorySize = 32768;

    explicit ZlibAdapter(LocalFileAdapter* inner);
    ~ZlibAdapter() override;

    // Read or Write; Append would give neither a history nor a writer, so it is refused.
    bool open(const GUrl& url, IOMode mode) override;
    // Reads through the inner adapter, opened already for reading, from
    // where it stands: for an input found to be gzip by its first bytes.
    bool openOverInner();
    bool isOpen() const override;
    void close() override;

    qint64 readBlock(char* buffer, qint64 size) override;
    qint64 writeBlock(const char* buffer, qint64 size) override;
    // Backwards only within the history of the last kHistorySize bytes.
    bool skip(qint64 bytes) override;
    qint64 bytesLeft() const override;
    int progressPercent() const override;
    qint64 position() const override;
    GUrl url() const override;

private:
    struct GzipState;
    class HistoryRing;

    bool startStream(bool compress);
    qint64 inflateInto(char* out, qint64 space);
    qint64 deflateFrom(const char* data, qint64 size, bool finish);

    std::unique_ptr<LocalFileAdapter> inner;
    std::unique_ptr<GzipState> gzipState;
    std::unique_ptr<HistoryRing> history;
    qint64 rewindCount = 0;
};

} // namespace Gix
