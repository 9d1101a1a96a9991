// The gene file reader as the feature import drives it: the header, then
// records until the end of the file or the first error. The input is the
// file. Every record read without an error must be a gene followed by parts
// with a length of at least 1, all within the 32-bit positions of the
// feature index (a part outside its gene is only counted for a warning), and
// must move the reader forward. The warnings are built at the end, as the
// import builds them.

#include <limits>
#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "MorvFormat/morvgeneformatreader.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

constexpr qint64 kMinIndexed = std::numeric_limits<qint32>::min();
constexpr qint64 kMaxIndexed = std::numeric_limits<qint32>::max();

void checkGene(const QList<FeatureWithKeys>& gene, qint64 record) {
    FUZZ_CHECK(!gene.isEmpty(), QStringLiteral("record %1: empty without an error").arg(record));
    for (int i = 0; i < gene.size(); i++) {
        const GixRegion& region = gene.at(i).feature.location.region;
        const QString where =
            QStringLiteral("record %1 part %2: %3 length %4").arg(record).arg(i).arg(region.start).arg(region.length);
        FUZZ_CHECK(region.length >= 1, where);
        FUZZ_CHECK(region.start >= kMinIndexed && region.endPos() <= kMaxIndexed, where);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const QByteArray bytes = inputBytes(data, size);
    if (startsAsGzip(bytes)) {
        return 0;
    }
    const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("input.gene"), bytes);
    GixOpStatusImpl os;
    MorvGeneFormatReader reader(adapter.get());
    reader.readHeader(os);
    for (qint64 record = 0; !os.isCanceledOrFailed(); record++) {
        const qint64 before = adapter->position();
        const QList<FeatureWithKeys> gene = reader.readNextGene(os);
        if (os.isCanceledOrFailed()) {
            break;
        }
        checkGene(gene, record);
        FUZZ_CHECK(adapter->position() > before, QStringLiteral("record %1 did not move the reader").arg(record));
        if (adapter->atEnd()) {
            break;
        }
    }
    FUZZ_CHECK(!adapter->hasReadError(), adapter->getReadError());
    for (const QString& warning : reader.warnings()) {
        FUZZ_CHECK(!warning.isEmpty(), QStringLiteral("an empty warning"));
    }
    return 0;
}
