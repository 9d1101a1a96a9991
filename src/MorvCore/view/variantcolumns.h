#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "GixCore/dbi/gixvariantdbi.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

// A column of the variant lists: the navigator's table and its copy, the
// TSV export and `morv variants` all list the same columns, so a new one is
// one more entry in VariantColumns::all().
struct VariantColumn {
    // The stable name, which is also the TSV header word: "public_id".
    const char* id;
    // The table's header, untranslated: "PublicID".
    const char* title;
    // The order that sorts by the column; none when it cannot be sorted by.
    std::optional<GixVariantSortKey> sortKey;
    // The cell text.
    QString (*text)(const VariantRow& row);
};

namespace VariantColumns {

// The table's columns, in its order: "PublicID", "Position", "Ref",
// "Observed", "Chromosome".
const QList<VariantColumn>& all();
// The column with this id; null for none.
const VariantColumn* find(const char* id);
// The TSV listing's columns: the chromosome first, then the others in the
// table's order.
QList<const VariantColumn*> tsvColumns();

} // namespace VariantColumns

} // namespace Gix
