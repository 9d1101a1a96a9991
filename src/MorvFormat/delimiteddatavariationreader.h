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
// length. Each stored variant gets a record (VariantRecordDbi) of its kinds,
// and the file one of its own; a VCF record keeps its columns from QUAL on
// and the file its header. Text is UTF-8; a byte order mark at the start of the file is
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

    // What is kept of a line besides its mapped columns.
    enum class Records {
        // The variant's kinds: the rest of a line is read and dropped, so
        // columns of any width cost no memory.
        KindsOnly,
        // The whole VCF record: the header lines before the first record, and
        // of each record its columns from QUAL on, encoded. Lines are held
        // whole.
        WholeVcfRecord,
    };

    // An empty delimiter splits at every single white-space byte, line-break
    // bytes included; with a delimiter the line break ends the last column.
    // `formatId` is what the file's record stores as its format.
    DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns, const QByteArray& delimiter,
                                 ShortLines shortLines = ShortLines::Skipped, QObject* parent = nullptr);
    DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns, const QByteArray& delimiter,
                                 ShortLines shortLines, Records records, const QString& formatId,
                                 QObject* parent = nullptr);

    using VariationReader::readVariants;
    bool readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi, ReferenceCheck referenceCheck,
                      GixOpStatus& os) override;

    // "Simple SNP format": chromosome, start, end, reference, observed,
    // separated by single white-space bytes. An end of 0 is no end.
    static QMap<int, VariationColumnRole> simpleSnpColumns();
    static std::unique_ptr<DelimitedDataVariationReader> createSimpleSnpReader();
    // "VCF4": CHROM, POS, ID, REF, ALT, and the rest kept as the record.
    // Columns are separated by tabs only, so an ID may hold a space.
    static QMap<int, VariationColumnRole> vcf4Columns();
    static std::unique_ptr<DelimitedDataVariationReader> createVcf4Reader();

private:
    QMap<int, VariationColumnRole> columns;
    QByteArray delimiter;
    ShortLines shortLines;
    Records records = Records::KindsOnly;
    QString formatId;
    int highestColumn;
};

} // namespace Gix
