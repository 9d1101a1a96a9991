/*
 * Presents a variant view as a table, reading rows on demand in windows and keeping them in a
 * cache. setView() and setColumnIds() both go through chooseColumns(), which settles the shown
 * columns, what must be read for them, and an empty cache. Painting then goes from data() to
 * rowAt(), which calls readWindow() on a miss. The read methods are const but still change the
 * cache and the last missed row.
 */
#include "MorvGui/navigator/snptablemodel.h"

#include <QLocale>

#include <algorithm>
#include <limits>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logcategories.h"
#include "MorvCore/view/variantcolumns.h"

namespace Gix {

SnpTableModel::SnpTableModel(QObject* parent) : QAbstractTableModel(parent) {
}

QString SnpTableModel::groupedNumber(qint64 value) {
    QLocale locale;
    // Clears the flag that suppresses separators, so 1234567 becomes "1,234,567" in an English
    // locale even if the default locale omits them.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

void SnpTableModel::setView(std::shared_ptr<const VariantView> newView) {
    beginResetModel();
    view = std::move(newView);
    // Row numbers are ints, as the views' are.
    rows = view == nullptr ? 0 : int(std::min<qint64>(view->rowCount(), std::numeric_limits<int>::max()));
    // Has to run between the begin and end of the reset, since it changes the column count and
    // drops the cached rows.
    chooseColumns();
    endResetModel();
}

void SnpTableModel::setColumnIds(const QStringList& ids) {
    beginResetModel();
    chosenIds = ids;
    chooseColumns();
    endResetModel();
}

// Rows cached with less of their records than the new columns read would
// show them empty.
void SnpTableModel::chooseColumns() {
    shown.clear();
    if (view != nullptr) {
        const VariantColumns& columns = view->columns();
        shown = columns.select(chosenIds);
        // When the chosen ids match no column of this view, its default columns are shown;
        // chosenIds stays as it is and is tried again with the next view.
        if (shown.isEmpty()) {
            shown = columns.select(columns.defaultIds());
        }
    }
    reads = VariantColumns::reads(shown);
    cache.clear();
    lastMissRow = 0;
}

QStringList SnpTableModel::columnIds() const {
    QStringList ids;
    for (const VariantColumn* each : shown) {
        ids.append(each->id);
    }
    return ids;
}

const VariantColumn* SnpTableModel::column(int section) const {
    // Null for a section out of range, which data() and headerData() rely on as their bounds
    // check.
    return section < 0 || section >= shown.size() ? nullptr : shown.at(section);
}

int SnpTableModel::sectionOf(const QString& id) const {
    for (int section = 0; section < shown.size(); section++) {
        if (shown.at(section)->id == id) {
            return section;
        }
    }
    return -1;
}

VariantRow SnpTableModel::rowAt(int row) const {
    if (view == nullptr || row < 0 || row >= rows) {
        return VariantRow();
    }
    if (!cache.contains(row)) {
        readWindow(row);
    }
    // Looked up again because the read may have failed; the caller then gets a default row, which
    // data() recognises by its empty track id.
    const VariantRow* cached = cache.object(row);
    return cached == nullptr ? VariantRow() : *cached;
}

void SnpTableModel::readWindow(int row) const {
    const bool forward = lastMissRow < row;
    lastMissRow = row;
    // The window extends in the direction of scrolling. With a window of 100, a miss at row 250
    // after one at 40 reads rows 250 to 349, and a following miss at 249 reads 150 to 249. Both
    // ends are clipped: going back to row 30 reads rows 0 to 30, and a forward window stops at the
    // last row.
    const int first = forward ? row : std::max(0, row - (kWindowSize - 1));
    const int count = std::min(forward ? kWindowSize : row - first + 1, rows - first);
    GixOpStatusImpl os;
    view->readRows(
        first, count, reads,
        [this](qint64 index, const VariantRow& variantRow) {
            // The cache owns the copy and deletes it on eviction, so rowAt() returns rows by
            // value.
            cache.insert(int(index), new VariantRow(variantRow));
            return true;
        },
        os);
    if (os.hasError()) {
        coreLog.error(tr("Cannot read row %1 of the SNP filter: %2").arg(row).arg(os.getError()));
    }
}

int SnpTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : rows;
}

int SnpTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || view == nullptr ? 0 : int(shown.size());
}

QVariant SnpTableModel::data(const QModelIndex& index, int role) const {
    const VariantColumn* shownColumn = index.isValid() ? column(index.column()) : nullptr;
    if (shownColumn == nullptr || view == nullptr) {
        return QVariant();
    }
    // Numbers line up by their last digit.
    if (role == Qt::TextAlignmentRole) {
        return shownColumn->numeric ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    // Other roles leave before rowAt(), so that asking for a font or an icon does not cause a
    // read.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) {
        return QVariant();
    }
    const VariantRow row = rowAt(index.row());
    // A row that cannot be read shows nothing rather than a made-up SNP.
    if (row.track.id.isEmpty()) {
        return QVariant();
    }
    if (role == Qt::ToolTipRole) {
        return shownColumn->toolTip ? QVariant(shownColumn->toolTip(row)) : QVariant();
    }
    const QString text = shownColumn->text(row);
    // Shown with the locale's digit grouping; edited (and copied) as the
    // plain number other programs read.
    if (shownColumn->id == QLatin1String(VariantColumns::kPosition) && role == Qt::DisplayRole) {
        bool isNumber = false;
        const qlonglong position = text.toLongLong(&isNumber);
        return isNumber ? groupedNumber(position) : text;
    }
    return text;
}

QVariant SnpTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const VariantColumn* shownColumn = orientation == Qt::Horizontal ? column(section) : nullptr;
    if (shownColumn == nullptr || view == nullptr || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        // The base class supplies the rest, such as the row numbers of the vertical header.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::ToolTipRole) {
        return shownColumn->description.isEmpty() ? QVariant() : QVariant(shownColumn->description);
    }
    return shownColumn->title;
}

} // namespace Gix
