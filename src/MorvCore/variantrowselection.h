#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Gix {

// Which rows of a filter's view a reader of it takes, in which order and
// under which columns: the navigator's sort column (VariantColumn::id;
// empty: table order), a selection of its rows, and the columns it shows.
struct VariantRowSelection {
    QString sortColumn;
    bool descending = false;
    // First and last row, both included, ascending and apart; empty: every
    // row.
    QList<std::pair<int, int>> rows;
    // The ids of the columns a TSV listing writes, in their order; empty:
    // those of VariantColumns::listingColumns().
    QStringList columns;
};

} // namespace Gix
