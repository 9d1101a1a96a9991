#pragma once

#include <QList>

namespace Gix {

class GixOpStatus;
class VariantView;
struct VariantColumn;

// Orders rows by a column the variant store cannot sort by, from its cells:
// what VariantView::sortedBy() hands the store as an ordered view.
namespace VariantOrder {

// The rows of `view`, which must be in table order, as `column` orders
// them, as the row numbers of that order: a numeric column by its numbers,
// any other by its text (or sort text), code point by code point. A missing
// value (no number; an empty text or ".") comes last, descending too; rows
// of equal values keep their table order. Reads each row once with what the
// column needs of its record; empty on a cancel or an error.
QList<qint64> compute(const VariantView& view, const VariantColumn& column, bool descending, GixOpStatus& os);

} // namespace VariantOrder

} // namespace Gix
