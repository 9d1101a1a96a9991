/*
 * Inflates or deflates gzip data between a caller and an inner file adapter. For reading,
 * readBlock() first replays bytes the caller stepped back over, then lets inflateInto() pull
 * compressed blocks from the inner adapter, and records the new output in a ring. skip() backwards
 * only raises rewindCount, the distance between the reader and the newest inflated byte. For
 * writing, deflateFrom() sends compressed blocks on, and close() must run to put out the end of
 * the stream. One open serves one direction, fixed by startStream().
 */
#include "GixCore/io/zlibadapter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/localfileadapter.h"

namespace Gix {

namespace {

// 15 bits of window, plus 32 to detect a zlib or gzip header by itself.
constexpr int kInflateWindowBits = 15 + 32;
// 15 bits of window, plus 16 to write a gzip wrapper.
constexpr int kDeflateWindowBits = 15 + 16;
constexpr int kDeflateMemoryLevel = 8;

// zlib counts in uInt, which is narrower than qint64; a larger read is served in part and returns
// fewer bytes than asked.
uInt clampToUInt(qint64 value) {
    return static_cast<uInt>(qMin<qint64>(value, std::numeric_limits<uInt>::max()));
}

} // namespace

struct ZlibAdapter::GzipState {
    // Zeroed because the init calls read it: null allocator fields make zlib use its default ones,
    // and there is no input yet.
    z_stream stream = {};
    // Holds compressed bytes in both directions: input for inflate, output of deflate.
    QByteArray transfer = QByteArray(kTransferBufferSize, Qt::Uninitialized);
    bool compress = false;
    qint64 totalProduced = 0;
    // Bytes of the current member were fed but its end was not reached yet.
    bool insideMember = false;
    // The inner file is exhausted and every member ended.
    bool finished = false;
};

// The most recent inflated bytes, so that a reader can step back.
class ZlibAdapter::HistoryRing {
public:
    qint64 size() const { return validBytes; }

    void append(const char* data, qint64 count) {
        // A block as large as the ring replaces everything, so only its tail is kept.
        if (count >= kHistorySize) {
            std::memcpy(ring, data + count - kHistorySize, kHistorySize);
            start = 0;
            validBytes = kHistorySize;
            return;
        }
        // At most two copies: up to the ring's end, then from its start.
        const qint64 end = (start + validBytes) % kHistorySize;
        // With start 0, 32000 valid bytes and 1000 new ones, 768 go in at 32000 and 232 at the
        // front. The overflow of 232 then moves start to 232, past the oldest bytes just
        // overwritten, and the ring is full.
        const qint64 firstPart = std::min(count, kHistorySize - end);
        std::memcpy(ring + end, data, firstPart);
        std::memcpy(ring, data + firstPart, count - firstPart);
        const qint64 overflow = std::max<qint64>(0, validBytes + count - kHistorySize);
        validBytes += count - overflow;
        start = (start + overflow) % kHistorySize;
    }

    // Copies `count` bytes starting `back` bytes before the newest end.
    void copyRecent(char* out, qint64 back, qint64 count) const {
        // Needs count <= back <= size(), or bytes never stored would be copied. With start 232 in
        // a full ring and back 100, reading begins at (232 + 32768 - 100) % 32768 = 132.
        const qint64 first = (start + validBytes - back) % kHistorySize;
        const qint64 firstPart = std::min(count, kHistorySize - first);
        std::memcpy(out, ring + first, firstPart);
        std::memcpy(out + firstPart, ring, count - firstPart);
    }

private:
    char ring[kHistorySize] = {};
    qint64 start = 0;
    qint64 validBytes = 0;
};

// Takes ownership of the inner adapter, which must not be null: its factory is asked for at once.
ZlibAdapter::ZlibAdapter(LocalFileAdapter* innerAdapter)
    : IOAdapter(innerAdapter->getFactory()), inner(innerAdapter) {
}

ZlibAdapter::~ZlibAdapter() {
    close();
}

bool ZlibAdapter::open(const GUrl& url, IOMode mode) {
    // Ends any earlier stream first, so an adapter can be opened again without a close; a refused
    // Append has closed it too.
    close();
    if (mode == IOMode::Append) {
        return false;
    }
    clearReadError();
    if (!inner->open(url, mode)) {
        // Callers see only this adapter, so the inner one's reason is copied over.
        if (inner->hasReadError()) {
            setReadError(inner->getReadError());
        }
        return false;
    }
    return startStream(mode == IOMode::Write);
}

bool ZlibAdapter::openOverInner() {
    RECOVERY_CHECK(inner->isOpen() && gzipState == nullptr, QStringLiteral("Adapter is not opened!"), false);
    clearReadError();
    return startStream(false);
}

bool ZlibAdapter::startStream(bool compress) {
    gzipState = std::make_unique<GzipState>();
    gzipState->compress = compress;
    const int result = gzipState->compress
                           ? deflateInit2(&gzipState->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kDeflateWindowBits,
                                          kDeflateMemoryLevel, Z_DEFAULT_STRATEGY)
                           : inflateInit2(&gzipState->stream, kInflateWindowBits);
    if (result != Z_OK) {
        gzipState.reset();
        // isOpen() goes by the inner adapter, so it must not stay open without a zlib stream.
        inner->close();
        return false;
    }
    if (!gzipState->compress) {
        history = std::make_unique<HistoryRing>();
    }
    rewindCount = 0;
    return true;
}

bool ZlibAdapter::isOpen() const {
    // True as well while the inner adapter is open and openOverInner() was not called yet, which
    // is why the other methods also check gzipState.
    return inner->isOpen();
}

void ZlibAdapter::close() {
    if (gzipState != nullptr) {
        if (gzipState->compress) {
            // deflate holds back input and writes the gzip trailer only on finishing, so this has
            // to come before deflateEnd() and before the inner adapter is closed.
            deflateFrom(nullptr, 0, true);
            deflateEnd(&gzipState->stream);
        } else {
            inflateEnd(&gzipState->stream);
        }
        gzipState.reset();
    }
    history.reset();
    rewindCount = 0;
    if (inner->isOpen()) {
        inner->close();
    }
}

qint64 ZlibAdapter::readBlock(char* data, qint64 size) {
    if (!isOpen() || gzipState == nullptr || gzipState->compress) {
        return 0;
    }
    qint64 fromHistory = 0;
    // With rewindCount 100 and a size of 150, 100 bytes come from the ring and 50 are inflated.
    // With a size of 40 the ring serves all and rewindCount drops to 60.
    if (rewindCount > 0) {
        fromHistory = qMin(size, rewindCount);
        history->copyRecent(data, rewindCount, fromHistory);
        if (fromHistory == size) {
            rewindCount -= size;
            return size;
        }
        rewindCount = 0;
    }
    const qint64 produced = inflateInto(data + fromHistory, size - fromHistory);
    if (produced < 0) {
        return -1;
    }
    // Only the newly inflated bytes: the replayed ones are in the ring already, and adding them
    // twice would break its order.
    history->append(data + fromHistory, produced);
    return fromHistory + produced;
}

// Inflates up to `space` bytes, member after member; -1 on corrupt data or a
// failed read of the compressed file.
qint64 ZlibAdapter::inflateInto(char* out, qint64 space) {
    GzipState& state = *gzipState;
    z_stream& stream = state.stream;
    stream.next_out = reinterpret_cast<Bytef*>(out);
    stream.avail_out = clampToUInt(space);
    const uInt outputSpace = stream.avail_out;
    while (stream.avail_out > 0 && !state.finished) {
        if (stream.avail_in == 0) {
            const qint64 read = inner->readBlock(state.transfer.data(), kTransferBufferSize);
            // The inner adapter returns a short count, even 0, when a read fails part way, so
            // without asking for its error a failure would look like the end of the file.
            if (read < 0 || inner->hasReadError()) {
                setReadError(inner->hasReadError() ? inner->getReadError()
                                                   : tr("Cannot read file %1").arg(inner->urlText()));
                return -1;
            }
            if (read == 0) {
                // Ending inside a member sets the error, but what was inflated in this call is
                // still returned: the caller has to check for a read error after a short read.
                if (state.insideMember) {
                    setReadError(tr("Unexpected end of compressed data in %1: the file is truncated")
                                     .arg(inner->urlText()));
                }
                state.finished = true;
                break;
            }
            stream.next_in = reinterpret_cast<Bytef*>(state.transfer.data());
            stream.avail_in = static_cast<uInt>(read);
            state.insideMember = true;
        }
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            // bgzip and concatenated files hold many members: go on with the next one.
            inflateReset(&stream);
            // Input left over belongs to the next member. With none left, the file may properly
            // end here; the next block read sets the flag again.
            state.insideMember = stream.avail_in > 0;
            continue;
        }
        // Z_BUF_ERROR with no input left only asks for more, which the next round reads; with
        // input left it counts as corrupt.
        if (result == Z_OK || (result == Z_BUF_ERROR && stream.avail_in == 0)) {
            continue;
        }
        setReadError(tr("Corrupt compressed data in %1").arg(inner->urlText()));
        return -1;
    }
    const qint64 produced = outputSpace - stream.avail_out;
    state.totalProduced += produced;
    return produced;
}

qint64 ZlibAdapter::writeBlock(const char* data, qint64 size) {
    if (!isOpen() || gzipState == nullptr || !gzipState->compress) {
        return 0;
    }
    return deflateFrom(data, size, false);
}

qint64 ZlibAdapter::deflateFrom(const char* data, qint64 size, bool finish) {
    z_stream& stream = gzipState->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = clampToUInt(size);
    QByteArray& window = gzipState->transfer;
    // A completely filled window may mean that more output is pending, so deflate runs again until
    // it leaves room. If nothing was pending, that last pass writes 0 bytes, which the inner
    // adapter accepts.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(window.data());
        stream.avail_out = kTransferBufferSize;
        deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
        const qint64 produced = kTransferBufferSize - stream.avail_out;
        if (inner->writeBlock(window.constData(), produced) != produced) {
            return -1;
        }
    } while (stream.avail_out == 0);
    return stream.avail_in == 0 ? size : -1;
}

bool ZlibAdapter::skip(qint64 bytes) {
    if (!isOpen() || gzipState == nullptr || gzipState->compress) {
        return false;
    }
    // The distance from the newest inflated byte to the target. With rewindCount 100, a skip of
    // 300 gives 200 bytes to inflate and discard; a skip of 40 gives -60, so rewindCount becomes
    // 60; a skip of -50 gives -150, which needs 150 bytes of history.
    const qint64 move = bytes - rewindCount;
    if (move > 0) {
        rewindCount = 0;
        QByteArray discard(static_cast<int>(qMin<qint64>(move, kTransferBufferSize)), Qt::Uninitialized);
        qint64 left = move;
        while (left > 0) {
            // Going through readBlock() keeps the ring and totalProduced right, so a step back
            // still works after a long skip.
            const qint64 read = readBlock(discard.data(), qMin<qint64>(left, discard.size()));
            if (read <= 0) {
                return false;
            }
            left -= read;
        }
        return true;
    }
    // Refused before rewindCount changes, so the reader stays where it was.
    if (history->size() < -move) {
        return false;
    }
    rewindCount = -move;
    return true;
}

qint64 ZlibAdapter::bytesLeft() const {
    // The inflated size is not known before the end is reached.
    return -1;
}

int ZlibAdapter::progressPercent() const {
    // Measured in compressed bytes taken from the inner adapter, so it runs ahead of what the
    // caller got by up to one transfer buffer.
    return inner->progressPercent();
}

qint64 ZlibAdapter::position() const {
    // An offset in the inflated data; deflating does not advance totalProduced.
    return gzipState == nullptr ? 0 : gzipState->totalProduced - rewindCount;
}

GUrl ZlibAdapter::url() const {
    return inner->url();
}

} // namespace Gix
