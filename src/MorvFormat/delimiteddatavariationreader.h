#pragma once

#include <QByteArray>
#include <QMap>

#include "MorvFormat/variationreader.h"

namespace Gix {

// What a column of an SNP line holds.
enum class VariationColumnRole : int {
    StartPosition = 1,
    EndPosition = 2,
    ReferenceAllele = 3,
    ObservedAllele = 4,
    PublicId = 5,
    Chromosome = 6,
};

// Line-oriented SNP formats: each line not starting with '#' is split into
// columns, and the mapped columns fill one variant. Lines may be of any
// length; only the mapped columns are kept, and those must fit in
// kMaxMappedBytes. Each variant is held against the genome
// (VariantGenomeCheck): one outside its chromosome is skipped, REFs that
// disagree are counted, and a file most of whose REFs disagree fails.
class DelimitedDataVariationReader : public VariationReader {
    Q_OBJECT
public:
    static constexpr int kMaxMappedBytes = 4094;

    // An empty delimiter splits at every single white-space byte.
    DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns, const QByteArray& delimiter,
                                 QObject* parent = nullptr);

    void readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi, GixOpStatus& os) override;

    // "Simple SNP format": chromosome, start, end, reference, observed.
    static QMap<int, VariationColumnRole> simpleSnpColumns();
    // "VCF4": CHROM, POS, ID, REF, ALT; the rest is not read.
    static QMap<int, VariationColumnRole> vcf4Columns();

private:
    QMap<int, VariationColumnRole> columns;
    QByteArray delimiter;
    int highestColumn;
};

} // namespace Gix
