/*
 * Sorts a view's rows by values computed from a column's cells and returns row numbers. One pass
 * over the view fills an array of values and a parallel array of missing flags, both indexed by
 * row; the sort then moves only row numbers and looks the values up. Numeric columns with a number
 * function sort as doubles, the others as text.
 */
#include "MorvCore/view/variantorder.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

namespace VariantOrder {

namespace {

// Rows of missing values are set apart before the sort, which then compares
// values alone: the same order either way, and no missing flag in the
// comparisons of a million rows.
template <typename Value, typename Less>
QList<qint64> order(const std::vector<Value>& values, const std::vector<bool>& missing, Less less) {
    // Both lists are filled in rising row order, which is what keeps ties, and the missing rows at
    // the end, in table order.
    std::vector<qint64> present;
    std::vector<qint64> absent;
    present.reserve(values.size());
    for (qint64 row = 0; row < qint64(values.size()); row++) {
        (missing[size_t(row)] ? absent : present).push_back(row);
    }
    // The sort must be stable: for values 5, missing, 7, 5 sorted descending, the present rows 0,
    // 2, 3 become 2, 0, 3, and row 1 follows, giving 2, 0, 3, 1.
    std::stable_sort(present.begin(), present.end(),
                     [&values, &less](qint64 left, qint64 right) { return less(values[size_t(left)], values[size_t(right)]); });
    QList<qint64> rows;
    rows.reserve(qsizetype(values.size()));
    rows.append(QList<qint64>(present.cbegin(), present.cend()));
    rows.append(QList<qint64>(absent.cbegin(), absent.cend()));
    return rows;
}

} // namespace

QList<qint64> compute(const VariantView& view, const VariantColumn& column, bool descending, GixOpStatus& os) {
    const size_t count = size_t(view.rowCount());
    std::vector<bool> missing(count, false);
    if (column.numeric && column.number) {
        std::vector<double> numbers(count, 0.0);
        view.readRows(0, view.rowCount(), column.reads, [&](qint64 row, const VariantRow& variantRow) {
            const std::optional<double> number = column.number(variantRow);
            // NaN counts as missing because it compares false with everything, which would break
            // the ordering the sort relies on.
            if (number.has_value() && !std::isnan(*number)) {
                numbers[size_t(row)] = *number;
            } else {
                missing[size_t(row)] = true;
            }
            return true;
        }, os);
        // A stopped read leaves the arrays partly filled, so no order is made from them.
        if (os.isCanceledOrFailed()) {
            return {};
        }
        return descending ? order(numbers, missing, std::greater<double>())
                          : order(numbers, missing, std::less<double>());
    }
    const std::function<QString(const VariantRow&)>& sortText = column.sortText ? column.sortText : column.text;
    std::vector<QString> texts(count);
    view.readRows(0, view.rowCount(), column.reads, [&](qint64 row, const VariantRow& variantRow) {
        QString text = sortText(variantRow);
        if (text.isEmpty() || text == QLatin1String(".")) {
            missing[size_t(row)] = true;
        } else {
            texts[size_t(row)] = std::move(text);
        }
        return true;
    }, os);
    if (os.isCanceledOrFailed()) {
        return {};
    }
    if (descending) {
        // Swapping the operands, rather than reversing an ascending result, keeps equal texts in
        // table order and missing ones last.
        return order(texts, missing, [](const QString& left, const QString& right) { return right < left; });
    }
    return order(texts, missing, [](const QString& left, const QString& right) { return left < right; });
}

} // namespace VariantOrder

} // namespace Gix
