// The gzip adapter over content that the fuzzer chooses uncompressed: the
// target compresses it, so mutations explore what the parsers read rather
// than what zlib refuses. The input is split as for io_plain (content, then a
// script of at most 63 bytes, then its length); the first script bytes also
// choose the file's layout: how many members, where they split the content,
// their compression levels (0 stores, so that the compressed bytes cross the
// 16 KiB transfer buffer) and a filler member that moves the content across
// the edge of the 32 KiB history.

#include <zlib.h>

#include <memory>

#include "GixCore/io/ioadapter.h"
#include "GixCore/io/zlibadapter.h"
#include "support/adapterexerciser.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibWindowBits = 15;
constexpr int kMemoryLevel = 8;

// One member of the file: gzip, or a zlib stream, which the adapter's
// header detection accepts too.
QByteArray compressMember(const QByteArray& content, int level, bool zlibWrapper) {
    z_stream stream = {};
    if (deflateInit2(&stream, level, Z_DEFLATED, zlibWrapper ? kZlibWindowBits : kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY)
        != Z_OK) {
        fuzzFailure("deflateInit2", QString(), __FILE__, __LINE__);
    }
    QByteArray member(static_cast<int>(deflateBound(&stream, static_cast<uLong>(content.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(member.data());
    stream.avail_out = static_cast<uInt>(member.size());
    const int result = deflate(&stream, Z_FINISH);
    FUZZ_CHECK(result == Z_STREAM_END, QStringLiteral("deflate: %1").arg(result));
    member.resize(static_cast<int>(stream.total_out));
    deflateEnd(&stream);
    return member;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const ScriptedInput input = splitScriptedInput(data, size);
    const QByteArray& content = input.content;
    const auto layout = [&](size_t index) -> uint8_t { return index < input.scriptSize ? input.script[index] : 0; };

    StreamModel model;
    model.history = ZlibAdapter::kHistorySize;
    QByteArray file;
    const uint8_t shape = layout(0);
    int filler = 0;
    if (shape & 1) {
        filler = qMax(0, ZlibAdapter::kHistorySize - layout(1) - static_cast<int>(content.size()) / 2);
        model.bytes = QByteArray(filler, 'N');
        file += compressMember(model.bytes, shape & 2 ? 0 : Z_DEFAULT_COMPRESSION, false);
    }
    model.bytes += content;
    const int members = 1 + (shape >> 2) % 3;
    int begin = 0;
    for (int member = 0; member < members; member++) {
        const int end = member + 1 == members ? content.size() : begin + (layout(2 + member) * content.size()) / 256;
        const uint8_t style = layout(5 + member);
        file += compressMember(content.mid(begin, qMax(0, end - begin)), style % 10, (style & 0x80) != 0);
        begin = qMax(begin, end);
    }

    const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("content.txt.gz"), file);
    readPastFiller(*adapter, filler);
    AdapterExerciser(*adapter, model, input.script, input.scriptSize).run();
    return 0;
}
