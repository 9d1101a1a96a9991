#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QStringList>

#include <memory>

#include "MorvCore/view/variantview.h"

namespace Gix {

// The navigator's table: the rows of a variant view under the columns
// chosen from the view's VariantColumns, in the order chosen (by default
// VariantColumns::defaultIds()). Empty without a view; not editable, not
// sortable (the navigator sorts through its controller).
//
// Rows are read from the view on this thread a window of 200 at a time into
// a cache of 800, with as much of their records as the columns shown need:
// a miss below the previous miss reads the row and the 199 before it, any
// other miss the row and the 199 after it, so that scrolling either way
// keeps hitting the cache.
class SnpTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kWindowSize = 200;
    static constexpr int kCacheCapacity = 800;

    // `value` with the locale's digit grouping, which the C locale leaves
    // out by default.
    static QString groupedNumber(qint64 value);

    explicit SnpTableModel(QObject* parent = nullptr);

    // Shows `view` (null: no rows) from its first row.
    void setView(std::shared_ptr<const VariantView> view);
    std::shared_ptr<const VariantView> getView() const { return view; }
    // The ids of the columns to show, in their order; ids the view's
    // columns lack are left out, and none at all means the defaults.
    void setColumnIds(const QStringList& ids);
    // The ids of the columns shown, in the model's order.
    QStringList columnIds() const;
    // The column shown at `section`; null outside them.
    const VariantColumn* column(int section) const;
    // The section of the column with this id; -1 when not shown.
    int sectionOf(const QString& id) const;
    // The row's variant, track, chromosome and record; an empty row outside
    // the rows or when it cannot be read (the error is logged).
    VariantRow rowAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void readWindow(int row) const;
    void chooseColumns();

    std::shared_ptr<const VariantView> view;
    QStringList chosenIds;
    QList<const VariantColumn*> shown;
    VariantRowParts reads;
    int rows = 0;
    mutable QCache<int, VariantRow> cache{kCacheCapacity};
    mutable int lastMissRow = 0;
};

} // namespace Gix
