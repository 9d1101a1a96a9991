#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixvariantdbi.h"

namespace Gix {

class VariantFields;
struct VariantRow;

// What a column's cells read of a row's record: nothing past the Variant
// row, its site (QUAL, FILTER, INFO), or its samples too. Ordered: a reader
// of several columns reads the most any of them needs.
enum class VariantRecordPart { None, Site, Samples };

// What a reader of rows reads past the Variant row: a part of each row's
// record and, for the columns that show them, the consequences of its
// alternative alleles (VariantRow::consequences), which are computed rather
// than read. A part alone converts to it: most columns read no more.
struct VariantRowParts {
    VariantRowParts(VariantRecordPart record = VariantRecordPart::None, bool consequences = false)
        : record(record), consequences(consequences) {}

    // The most of both: what a reader of two columns reads.
    VariantRowParts operator|(const VariantRowParts& other) const;
    bool operator==(const VariantRowParts& other) const {
        return record == other.record && consequences == other.consequences;
    }
    bool operator!=(const VariantRowParts& other) const { return !(*this == other); }

    VariantRecordPart record;
    bool consequences;
};

// A column of the variant lists: the navigator's table and its copy, the
// TSV export and `morv variants` all list columns of one VariantColumns set,
// so a new column is one more descriptor there.
struct VariantColumn {
    // The stable name, which is also the TSV header word and what settings
    // store: "public_id", "qual", "info:DP", "gt:NA12878".
    QString id;
    // The table's header.
    QString title;
    // The header's tooltip: an INFO field's description, a file's path.
    QString description;
    VariantRowParts reads;
    // The order the variant store sorts the column by; none when a sort by
    // it is computed from the cells (VariantOrder).
    std::optional<GixVariantSortKey> storeKey;
    // Sorted by number(), not by the text, and aligned by the last digit.
    bool numeric = false;
    std::function<QString(const VariantRow&)> text;
    // A cell's tooltip; null for none.
    std::function<QString(const VariantRow&)> toolTip;
    // A numeric column's sort value; nullopt for a missing one.
    std::function<std::optional<double>(const VariantRow&)> number;
    // What a text column sorts by when not its text; null: the text. Empty
    // is a missing value.
    std::function<QString(const VariantRow&)> sortText;
};

// Every column a session's rows can be listed under: the five of every
// session ("PublicID", "Position", "Ref", "Observed", "Chromosome"), then
// "Type", "QUAL", "FILTER", "Source", the three of the consequences
// ("Consequence", "Gene", "Impact"), one per INFO field the files declare
// or use, and one genotype column per sample. Made once per view from the
// session's VariantFields; read from any thread.
class VariantColumns {
public:
    // Null fields: the columns of a session without records. With
    // `genomeHasGenes`, Consequence is among the defaults.
    explicit VariantColumns(std::shared_ptr<const VariantFields> fields, bool genomeHasGenes = false);

    // The columns of a session without records: the five, Type, QUAL,
    // FILTER and Source, whose cells then show what the Variant row tells.
    static const VariantColumns& withoutRecords();

    const QList<VariantColumn>& all() const { return columns; }
    // Null for an unknown id.
    const VariantColumn* find(const QString& id) const;
    // The column the store sorts by `key`.
    const VariantColumn* findByStoreKey(GixVariantSortKey key) const;
    // The columns with these ids that the set has, in the order given.
    QList<const VariantColumn*> select(const QStringList& ids) const;
    // What the navigator shows until chosen otherwise: the five, Type, QUAL
    // and FILTER, and Source when the session has several files; the five
    // alone for a session without records; then Consequence when the
    // genome has genes.
    QStringList defaultIds() const;
    // What `morv variants` lists by default: the chromosome, then the other
    // four of the five.
    QList<const VariantColumn*> listingColumns() const;
    // The most that any of `shown` reads.
    static VariantRowParts reads(const QList<const VariantColumn*>& shown);

    // Columns named in bcftools query's words (CHROM, POS, ID, REF, ALT,
    // QUAL, FILTER, TYPE, SOURCE, INFO/TAG, FMT/TAG), with its texts: the
    // file's own chromosome name, GT numeric, a FMT field one column per
    // sample titled "SAMPLE:TAG"; and the consequences in the words of
    // bcftools csq and ANN: CSQ the most severe entry's terms ANN-joined
    // ("missense_variant&splice_region_variant"), IMPACT its impact, GENE
    // the genes hit, comma-joined, most severe first, ANN the whole ANN
    // value as `morv annotate` writes it; "." for none. False with `error` naming the first unknown name
    // and the names there are.
    bool queryColumns(const QStringList& names, QList<VariantColumn>& chosen, QString& error) const;

    const std::shared_ptr<const VariantFields>& fields() const { return variantFields; }

    static constexpr const char* kChromosome = "chromosome";
    static constexpr const char* kPosition = "position";
    static constexpr const char* kPublicId = "public_id";
    static constexpr const char* kInfoPrefix = "info:";
    static constexpr const char* kGenotypePrefix = "gt:";
    static constexpr const char* kConsequence = "consequence";
    static constexpr const char* kGene = "gene";
    static constexpr const char* kImpact = "impact";

private:
    std::shared_ptr<const VariantFields> variantFields;
    QList<VariantColumn> columns;
    QHash<QString, int> byId;
    bool genomeHasGenes = false;
};

} // namespace Gix
