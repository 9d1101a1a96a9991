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
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

void SnpTableModel::setView(std::shared_ptr<const VariantView> newView) {
    beginResetModel();
    view = std::move(newView);
    // Row numbers are ints, as the views' are.
    rows = view == nullptr ? 0 : int(std::min<qint64>(view->rowCount(), std::numeric_limits<int>::max()));
    cache.clear();
    lastMissRow = 0;
    endResetModel();
}

VariantRow SnpTableModel::rowAt(int row) const {
    if (view == nullptr || row < 0 || row >= rows) {
        return VariantRow();
    }
    if (!cache.contains(row)) {
        readWindow(row);
    }
    const VariantRow* cached = cache.object(row);
    return cached == nullptr ? VariantRow() : *cached;
}

void SnpTableModel::readWindow(int row) const {
    const bool forward = lastMissRow < row;
    lastMissRow = row;
    const int first = forward ? row : std::max(0, row - (kWindowSize - 1));
    const int count = std::min(forward ? kWindowSize : row - first + 1, rows - first);
    GixOpStatusImpl os;
    view->readRows(
        first, count,
        [this](qint64 index, const VariantRow& variantRow) {
            cache.insert(int(index), new VariantRow(variantRow));
            return true;
        },
        os);
    if (os.hasError()) {
        coreLog.error(tr("Cannot read row %1 of the SNP filter: %2").arg(row).arg(os.getError()));
    }
}

int SnpTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows;
}

int SnpTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || view == nullptr ? 0 : int(VariantColumns::all().size());
}

QVariant SnpTableModel::data(const QModelIndex& index, int role) const {
    // Numbers line up by their last digit.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.column() == kPositionColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    const QList<VariantColumn>& columns = VariantColumns::all();
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || view == nullptr ||
        index.column() < 0 || index.column() >= columns.size()) {
        return QVariant();
    }
    const VariantRow row = rowAt(index.row());
    // A row that cannot be read shows nothing rather than a made-up SNP.
    if (row.track.id.isEmpty()) {
        return QVariant();
    }
    const QString text = columns.at(index.column()).text(row);
    // Shown with the locale's digit grouping; edited (and copied) as the
    // plain number other programs read.
    if (index.column() == kPositionColumn && role == Qt::DisplayRole) {
        bool isNumber = false;
        const qlonglong position = text.toLongLong(&isNumber);
        return isNumber ? groupedNumber(position) : text;
    }
    return text;
}

QVariant SnpTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const QList<VariantColumn>& columns = VariantColumns::all();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || view == nullptr || section < 0 ||
        section >= columns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return tr(columns.at(section).title);
}

} // namespace Gix
