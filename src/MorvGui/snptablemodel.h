#pragma once

#include <QAbstractTableModel>

#include "MorvCore/filters/variationfiltercontroller.h"

namespace Gix {

// The navigator's table: the rows of the filter controller, with the
// controller's columns followed by "Chromosome", the name of the sequence
// of the row's track. Empty until a controller is set; not editable, not
// sortable.
class SnpTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // After the controller's columns.
    static constexpr int kChromosomeColumn = VariationFilterController::kColumnCount;
    static constexpr int kPositionColumn = 1;

    // `value` with the locale's digit grouping, which the C locale leaves
    // out by default.
    static QString groupedNumber(qint64 value);

    explicit SnpTableModel(QObject* parent = nullptr);

    // Not owned; must outlive the model or be replaced first.
    void setController(VariationFilterController* controller);
    // Tells the views that every row and column may have changed: after the
    // controller's rows were reread.
    void resetModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    VariationFilterController* controller = nullptr;
};

} // namespace Gix
