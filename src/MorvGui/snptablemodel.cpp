/*
 * Presents the filter controller's rows to Qt views as text cells, with one more column after the
 * controller's own. Each cell is fetched from the controller when a view asks for it and nothing
 * is kept here, so rows reread by the controller need a resetModel() before the views follow.
 * Without a controller the table has neither rows nor columns.
 */
#include "MorvGui/snptablemodel.h"

#include <QLocale>

namespace Gix {

SnpTableModel::SnpTableModel(QObject* parent)
    : QAbstractTableModel(parent) {
}

void SnpTableModel::setController(VariationFilterController* newController) {
    if (controller == newController) {
        return;
    }
    // The pointer changes between begin and end, so that views drop their old indexes before the
    // counts can differ.
    beginResetModel();
    controller = newController;
    endResetModel();
}

void SnpTableModel::resetModel() {
    beginResetModel();
    endResetModel();
}

int SnpTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() || controller == nullptr ? 0 : controller->getRowCount();
}

QString SnpTableModel::groupedNumber(qint64 value) {
    QLocale locale;
    // With the C locale, 1234567 becomes "1,234,567".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

int SnpTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || controller == nullptr ? 0 : kChromosomeColumn + 1;
}

QVariant SnpTableModel::data(const QModelIndex& index, int role) const {
    // Numbers line up by their last digit.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.column() == kPositionColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || controller == nullptr) {
        return QVariant();
    }
    const int column = index.column();
    // Answered before the range check, because this column lies just past those getData() is asked
    // for.
    if (column == kChromosomeColumn) {
        return controller->getChromosomeName(index.row());
    }
    if (column < 0 || column >= kChromosomeColumn) {
        return QVariant();
    }
    const QString text = controller->getData(index.row(), column);
    // Shown with the locale's digit grouping; edited (and copied) as the
    // plain number other programs read.
    if (column == kPositionColumn && role == Qt::DisplayRole) {
        bool isNumber = false;
        const qlonglong position = text.toLongLong(&isNumber);
        // Text that does not parse as a number is shown unchanged.
        return isNumber ? groupedNumber(position) : text;
    }
    return text;
}

QVariant SnpTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || controller == nullptr) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == kChromosomeColumn) {
        return tr("Chromosome");
    }
    return controller->getColumnName(section);
}

} // namespace Gix
