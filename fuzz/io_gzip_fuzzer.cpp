// The gzip adapter over arbitrary compressed bytes: the input is the file.
// What it must deliver comes from inflating the whole input at once, member
// after member; where that fails, the adapter must report a read error after
// delivering at most the bytes inflated before the damage. The reads follow
// a fixed script that uses every operation, the backward skips included.

#include <zlib.h>

#include <memory>

#include "GixCore/io/ioadapter.h"
#include "GixCore/io/zlibadapter.h"
#include "support/adapterexerciser.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

constexpr int kInflateWindowBits = 15 + 32;
constexpr int kOutputStep = 65536;
// Inflated output beyond this is not followed: gzip bombs would only slow the run.
constexpr int kMaxInflated = 8 * 1024 * 1024;

// Every operation once or more, with sizes and skips around the 1,024-byte
// steps, the 16 KiB transfer buffer and the 32 KiB history.
const uint8_t kScript[] = {
    2, 3, 0,   1, 3, 3, 4, 3, 0,   9, 2,  0, 20, 7, 1, 3,   4, 5, 6, 3,  5, 3,
    0, 2, 200, 3, 4, 0, 3, 1, 100, 1, 11, 1, 10, 3, 3, 200, 2, 3, 0, 55, 1, 20,
};

// The bytes before the first damage, and whether there was any.
StreamModel inflateAll(const uint8_t* data, size_t size) {
    StreamModel model;
    model.history = ZlibAdapter::kHistorySize;
    z_stream stream = {};
    if (inflateInit2(&stream, kInflateWindowBits) != Z_OK) {
        fuzzFailure("inflateInit2", QString(), __FILE__, __LINE__);
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    bool insideMember = size > 0;
    while (stream.avail_in > 0 || insideMember) {
        if (model.bytes.size() >= kMaxInflated) {
            break;
        }
        const int before = model.bytes.size();
        model.bytes.resize(before + kOutputStep);
        stream.next_out = reinterpret_cast<Bytef*>(model.bytes.data() + before);
        stream.avail_out = kOutputStep;
        const int result = inflate(&stream, Z_NO_FLUSH);
        model.bytes.resize(before + kOutputStep - static_cast<int>(stream.avail_out));
        if (result == Z_STREAM_END) {
            inflateReset(&stream);
            insideMember = stream.avail_in > 0;
            continue;
        }
        if (result == Z_OK) {
            continue;
        }
        // Z_BUF_ERROR with input left over cannot happen with output space;
        // without input it is a member cut short.
        model.complete = false;
        break;
    }
    inflateEnd(&stream);
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const StreamModel model = inflateAll(data, size);
    if (model.bytes.size() >= kMaxInflated) {
        return 0;
    }
    const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("input.txt.gz"), inputBytes(data, size));
    AdapterExerciser(*adapter, model, kScript, sizeof(kScript)).run();
    return 0;
}
