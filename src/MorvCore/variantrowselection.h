#pragma once

#include <QList>

#include <optional>
#include <utility>

#include "GixCore/dbi/gixvariantdbi.h"

namespace Gix {

// Which rows of a filter's view a reader of it takes, and in which order: the
// navigator's sort order (none: table order) and a selection of its rows.
struct VariantRowSelection {
    std::optional<GixVariantSortKey> sortKey;
    bool descending = false;
    // First and last row, both included, ascending and apart; empty: every
    // row.
    QList<std::pair<int, int>> rows;
};

} // namespace Gix
