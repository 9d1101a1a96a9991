#pragma once

#include <QAbstractTableModel>
#include <QCache>

#include <memory>

#include "MorvCore/view/variantview.h"

namespace Gix {

// The navigator's table: the rows of a variant view under the columns of
// VariantColumns::all(). Empty without a view; not editable, not sortable
// (the navigator sorts through its controller).
//
// Rows are read from the view on this thread a window of 200 at a time into
// a cache of 800: a miss below the previous miss reads the row and the 199
// before it, any other miss the row and the 199 after it, so that scrolling
// either way keeps hitting the cache.
class SnpTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kWindowSize = 200;
    static constexpr int kCacheCapacity = 800;
    static constexpr int kPositionColumn = 1;
    static constexpr int kChromosomeColumn = 4;

    // `value` with the locale's digit grouping, which the C locale leaves
    // out by default.
    static QString groupedNumber(qint64 value);

    explicit SnpTableModel(QObject* parent = nullptr);

    // Shows `view` (null: no rows) from its first row.
    void setView(std::shared_ptr<const VariantView> view);
    std::shared_ptr<const VariantView> getView() const { return view; }
    // The row's variant, track and chromosome; an empty row outside the
    // rows or when it cannot be read (the error is logged).
    VariantRow rowAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void readWindow(int row) const;

    std::shared_ptr<const VariantView> view;
    int rows = 0;
    mutable QCache<int, VariantRow> cache{kCacheCapacity};
    mutable int lastMissRow = 0;
};

} // namespace Gix
