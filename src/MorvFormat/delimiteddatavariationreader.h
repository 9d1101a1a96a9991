#pragma once

#include <QByteArray>
#include <QMap>

#include <memory>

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
// length; only the mapped columns are held, the rest of a line is read and
// dropped. Text is UTF-8; a byte order mark at the start of the file is
// skipped. Each variant is held against the genome (VariantGenomeCheck): one
// outside its chromosome is skipped, REFs that disagree are counted, and a
// file most of whose REFs disagree fails unless the import asks for a
// warning instead.
class DelimitedDataVariationReader : public VariationReader {
    Q_OBJECT
public:
    // What becomes of a line with fewer columns than the map needs. With the
    // empty delimiter the line-break bytes make empty trailing columns, so a
    // simple-format line of four columns has an empty fifth one.
    enum class ShortLines {
        Skipped,
        // An error naming the file and line: a VCF record without its ALT
        // column is a damaged file, not a comment.
        Refused,
    };

    // An empty delimiter splits at every single white-space byte, line-break
    // bytes included; with a delimiter the line break ends the last column.
    DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns, const QByteArray& delimiter,
                                 ShortLines shortLines = ShortLines::Skipped, QObject* parent = nullptr);

    using VariationReader::readVariants;
    bool readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi, ReferenceCheck referenceCheck,
                      GixOpStatus& os) override;

    // "Simple SNP format": chromosome, start, end, reference, observed,
    // separated by single white-space bytes. An end of 0 is no end.
    static QMap<int, VariationColumnRole> simpleSnpColumns();
    static std::unique_ptr<DelimitedDataVariationReader> createSimpleSnpReader();
    // "VCF4": CHROM, POS, ID, REF, ALT; the rest is not read. Columns are
    // separated by tabs only, so an ID may hold a space.
    static QMap<int, VariationColumnRole> vcf4Columns();
    static std::unique_ptr<DelimitedDataVariationReader> createVcf4Reader();

private:
    QMap<int, VariationColumnRole> columns;
    QByteArray delimiter;
    ShortLines shortLines;
    int highestColumn;
};

} // namespace Gix
