// The plain file adapter under the reads of the parsers. The input is a file
// and a script of operations: its last byte tells how many bytes before it
// are the script (at most 63); the rest is the file. A script whose first
// byte is a multiple of 4 puts the file behind almost 1 MiB of filler, so
// that the operations meet the end of the adapter's buffer.

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/io/localfileadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "support/adapterexerciser.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

constexpr size_t kMaxScript = 63;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const size_t scriptSize = size == 0 ? 0 : qMin<size_t>(data[size - 1] % (kMaxScript + 1), size - 1);
    const size_t contentSize = size == 0 ? 0 : size - 1 - scriptSize;
    const uint8_t* script = data + contentSize;

    StreamModel model;
    model.skipsPastEnd = true;
    model.knowsBytesLeft = true;
    qint64 filler = 0;
    if (scriptSize > 0 && script[0] % 4 == 0) {
        filler = LocalFileAdapter::kBufferSize - script[0] - qint64(contentSize) / 2;
        filler = qMax<qint64>(0, filler);
        model.bytes = QByteArray(static_cast<int>(filler), 'N');
    }
    model.bytes.append(reinterpret_cast<const char*>(data), static_cast<int>(contentSize));

    const QString path = scratchPath(QStringLiteral("input.txt"));
    FUZZ_CHECK(writeScratchFile(path, model.bytes), path);
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
    FUZZ_CHECK(adapter != nullptr, os.getError());
    if (filler > 0) {
        QByteArray skipped(static_cast<int>(filler), Qt::Uninitialized);
        FUZZ_CHECK(adapter->readBlock(skipped.data(), filler) == filler, QStringLiteral("filler"));
    }
    AdapterExerciser(*adapter, model, script, scriptSize).run();
    return 0;
}
