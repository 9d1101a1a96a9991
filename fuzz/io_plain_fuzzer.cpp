// The plain file adapter under the reads of the parsers. The input is a file
// and a script of operations: its last byte tells how many bytes before it
// are the script (at most 63); the rest is the file. A script whose first
// byte is a multiple of 4 puts the file behind almost 1 MiB of filler, so
// that the operations meet the end of the adapter's buffer.

#include <memory>

#include "GixCore/io/ioadapter.h"
#include "GixCore/io/localfileadapter.h"
#include "support/adapterexerciser.h"
#include "support/fuzzsupport.h"

using namespace Gix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const ScriptedInput input = splitScriptedInput(data, size);

    StreamModel model;
    model.skipsPastEnd = true;
    model.knowsBytesLeft = true;
    qint64 filler = 0;
    if (input.scriptSize > 0 && input.script[0] % 4 == 0) {
        filler = LocalFileAdapter::kBufferSize - input.script[0] - input.content.size() / 2;
        filler = qMax<qint64>(0, filler);
        model.bytes = QByteArray(static_cast<int>(filler), 'N');
    }
    model.bytes.append(input.content);
    if (startsAsGzip(model.bytes)) {
        return 0;
    }

    const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("input.txt"), model.bytes);
    readPastFiller(*adapter, filler);
    AdapterExerciser(*adapter, model, input.script, input.scriptSize).run();
    return 0;
}
