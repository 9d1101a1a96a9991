#include "MorvCore/view/variantcolumns.h"

#include <cstring>

namespace Gix {

namespace {

QString publicIdText(const VariantRow& row) {
    return row.variant.publicId;
}

QString positionText(const VariantRow& row) {
    return QString::number(row.variant.startPos);
}

QString refText(const VariantRow& row) {
    return alleleText(row.variant.refData);
}

QString observedText(const VariantRow& row) {
    return alleleText(row.variant.obsData);
}

QString chromosomeText(const VariantRow& row) {
    return row.chromosome;
}

} // namespace

namespace VariantColumns {

const QList<VariantColumn>& all() {
    static const QList<VariantColumn> columns = {
        {"public_id", "PublicID", GixVariantSortKey::PublicId, &publicIdText},
        {"position", "Position", GixVariantSortKey::StartPos, &positionText},
        {"ref", "Ref", GixVariantSortKey::RefData, &refText},
        {"observed", "Observed", GixVariantSortKey::ObsData, &observedText},
        {"chromosome", "Chromosome", GixVariantSortKey::TrackRank, &chromosomeText},
    };
    return columns;
}

const VariantColumn* find(const char* id) {
    for (const VariantColumn& column : all()) {
        if (id != nullptr && std::strcmp(column.id, id) == 0) {
            return &column;
        }
    }
    return nullptr;
}

// A listing names the chromosome first, as the other formats do, so that
// the lines read as places.
QList<const VariantColumn*> tsvColumns() {
    static const char* const kFirstColumn = "chromosome";
    QList<const VariantColumn*> columns{find(kFirstColumn)};
    for (const VariantColumn& column : all()) {
        if (std::strcmp(column.id, kFirstColumn) != 0) {
            columns.append(&column);
        }
    }
    return columns;
}

} // namespace VariantColumns

} // namespace Gix
