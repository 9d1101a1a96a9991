#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

// One row of a view: the variant with the track it belongs to and the name
// of the chromosome that track lies on (empty when the name cannot be read).
struct VariantRow {
    GixVariant variant;
    GixVariantTrack track;
    QString chromosome;
};

// The rows of one filter's results as the navigator, the export and the
// command line list them: every track the filtered-track table lists under
// the filter's name ("Default": the imported tracks) in table order, each in
// insertion order, unless a sort order is given; then they come from a
// sorted view the variant store keeps in its connection's temporary storage
// while the view lives. Rows are numbered from 0.
//
// A view holds a connection to the session and to the genome database, so
// both stay open while it lives. It is made on any thread and then read
// from one thread at a time; reading never writes the session file.
class VariantView {
public:
    // One track of the view and where its rows start.
    struct Track {
        GixVariantTrack track;
        QString chromosome;
        qint64 firstRow = 0;
        qint64 rowCount = 0;
    };
    // Told each row read; false stops the reading.
    using RowSink = std::function<bool(qint64 row, const VariantRow& variantRow)>;
    // Rows read from the store at a time.
    static constexpr qint64 kPageSize = 10000;

    // The view of the results stored under `filterName`, counted and, with a
    // `sortKey`, sorted (descending: the whole order reversed), tracks
    // ranked by their chromosomes as FilterTableUtils::viewTracks ranks
    // them. Null with the error on `os` when the tracks cannot be read.
    static std::unique_ptr<VariantView> open(const GixDbiConnection& session, const GixDbiConnection& genome,
                                             const QString& filterName, std::optional<GixVariantSortKey> sortKey,
                                             bool descending, GixOpStatus& os);
    // Drops the sorted view once no view reads it, without waiting for another
    // thread's transaction.
    ~VariantView();
    VariantView(const VariantView&) = delete;
    VariantView& operator=(const VariantView&) = delete;

    // The same tracks in another order, without counting them again. The
    // same key in the other direction reads this view's sorted table from
    // its end: nothing is sorted again.
    std::unique_ptr<VariantView> sorted(std::optional<GixVariantSortKey> sortKey, bool descending,
                                        GixOpStatus& os) const;

    const QString& filterName() const { return name; }
    qint64 rowCount() const { return rows; }
    const QList<Track>& tracks() const { return viewTracks; }
    std::optional<GixVariantSortKey> sortKey() const { return key; }
    bool isDescending() const { return descending; }
    GixDbi* sessionDbi() const { return sessionConnection.dbi; }
    GixDbi* genomeDbi() const { return genomeConnection.dbi; }

    // Rows first ... first + count - 1 (those that exist) to `sink`, in
    // order, a page per store read.
    void readRows(qint64 first, qint64 count, const RowSink& sink, GixOpStatus& os) const;
    // The row of the variant at `offset` (insertion order) in
    // tracks()[trackIndex]; -1 when the view lacks it.
    qint64 rowOf(int trackIndex, qint64 offset, GixOpStatus& os) const;

private:
    VariantView() = default;

    QString name;
    GixDbiConnection sessionConnection;
    GixDbiConnection genomeConnection;
    QList<Track> viewTracks;
    qint64 rows = 0;
    std::optional<GixVariantSortKey> key;
    bool descending = false;
    // The store's sorted view, shared by the views of its order and of the
    // reverse one; null in table order.
    struct SortedTable;
    std::shared_ptr<const SortedTable> sortedTable;
    // Rows read from the end of the sorted table: the other direction of
    // the order it was made in.
    bool readBackwards = false;
};

} // namespace Gix
