/*
 * Joins the tracks of a filter into one numbered list of rows and reads it in pages, either track
 * after track or through a sorted table kept in the session database. open() counts the tracks and
 * gives each its first row; sorted() and sortedBy() leave a view as it is and derive another,
 * sharing the sorted table where its order can serve. readRows() fetches bare variants, deliver()
 * adds records and consequences to a page and hands its rows to the sink, and rowOf() goes back
 * from a track's offset to a row. A sorted table lives as long as some view shares it.
 */
#include "MorvCore/view/variantview.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantorder.h"

namespace Gix {

namespace {

// Fewer rows than counted: the results were computed anew since the view was
// made. A reader that went on would list part of them as if whole.
QString changedMeanwhile() {
    return QCoreApplication::translate("Gix::VariantView",
                                       "The SNPs of the view changed while they were read; show the view again.");
}

VariantRecordDbi* recordDbi(GixDbi* session) {
    return session == nullptr ? nullptr : session->getVariantRecordDbi();
}

} // namespace

// Null comes with an error or a cancellation on `os`. A filter without tracks is no error: it
// gives a view of no rows.
std::unique_ptr<VariantView> VariantView::open(const GixDbiConnection& session, const GixDbiConnection& genome,
                                               const QString& filterName, std::optional<GixVariantSortKey> sortKey,
                                               bool descending, GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    GixVariantDbi* variantDbi = session.dbi == nullptr ? nullptr : session.dbi->getVariantDbi();
    if (variantDbi == nullptr) {
        os.setError(QCoreApplication::translate("VariantView", "The session database holds no variants"));
        return nullptr;
    }
    const QList<GixVariantTrack> found =
        FilterTableUtils::getTracksByFilterName(filterName, session.dbi->getFilterTableDbi(), variantDbi, os);
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    std::unique_ptr<VariantView> view(new VariantView());
    view->name = filterName;
    view->sessionConnection = session;
    view->genomeConnection = genome;
    for (const GixVariantTrack& track : found) {
        const qint64 count = variantDbi->countVariants(track.id, os);
        if (os.isCanceledOrFailed()) {
            return nullptr;
        }
        // The rows counted so far are the track's first row: tracks of 5, 0 and 3 rows start at 0,
        // 5 and 5. readRows() searches these starts and needs them ascending.
        view->viewTracks.append(Track{track, Database::sequenceName(genome.dbi, track.sequence), view->rows, count});
        view->rows += count;
    }
    VariantRecordDbi* records = recordDbi(session.dbi);
    // A store may be there and hold no records; the view then reads none and has no fields for its
    // columns. An error of this call is caught by the test after the fields are read.
    view->hasRecords = records != nullptr && records->hasRecords(os);
    std::shared_ptr<const VariantFields> fields;
    if (view->hasRecords) {
        fields = VariantFields::read(session.dbi, os);
    }
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    // Must come before sorted(), which looks the sort column up in this set and passes the set on
    // to the view it makes.
    view->columnSet = std::make_shared<const VariantColumns>(std::move(fields), hasGenes(genome.dbi));
    return view->sorted(sortKey, descending, os);
}

std::unique_ptr<VariantView> VariantView::open(const GixDbiConnection& session, const GixDbiConnection& genome,
                                               const QString& filterName, const QString& sortColumn, bool descending,
                                               GixOpStatus& os) {
    // Opened unsorted first, since a column's name can be looked up only in the column set that
    // opening builds. This view is a step on the way and goes when the function returns.
    const std::unique_ptr<VariantView> unsorted = open(session, genome, filterName, std::nullopt, false, os);
    return unsorted == nullptr ? nullptr : unsorted->sortedBy(sortColumn, descending, os);
}

// Owns one sorted table of the session, by the id the store gave it. Views hold it through a
// shared pointer, and the last to go gets rid of the table; a copy would do so a second time, so
// copying is ruled out.
struct VariantView::SortedTable {
    SortedTable(const GixDbiConnection& session, int id) : session(session), id(id) {}
    SortedTable(const SortedTable&) = delete;
    SortedTable& operator=(const SortedTable&) = delete;

    // Dropping the table of a view of millions of rows takes a tenth of a
    // second: the GUI thread leaves it to the next task that reads the
    // session.
    ~SortedTable() {
        GixVariantDbi* variantDbi = session.dbi == nullptr ? nullptr : session.dbi->getVariantDbi();
        if (variantDbi == nullptr) {
            return;
        }
        const QCoreApplication* application = QCoreApplication::instance();
        // Without an application object there is no GUI thread to spare, and the table is dropped
        // at once.
        if (application != nullptr && QThread::currentThread() == application->thread()) {
            variantDbi->releaseSortedView(id);
            return;
        }
        // A destructor has no caller to report to, so the drop has a status of its own that nobody
        // reads.
        GixOpStatusImpl dropStatus;
        variantDbi->dropSortedView(id, dropStatus);
    }

    GixDbiConnection session;
    int id;
};

// Defined here, where SortedTable and ConsequenceAnnotator are complete types, as destroying the
// members that hold them can require.
VariantView::~VariantView() = default;

// Rows without records count under 0, as the store counts them.
void VariantView::countKinds(GixOpStatus& os) {
    kinds.clear();
    VariantRecordDbi* records = hasRecords ? recordDbi(sessionConnection.dbi) : nullptr;
    if (records == nullptr) {
        // A view of 12 rows without records counts as 12 under 0; an empty view gets no entry at
        // all.
        if (rows > 0) {
            kinds.insert(0, rows);
        }
        return;
    }
    QList<GixDataId> tracks;
    for (const Track& each : std::as_const(viewTracks)) {
        tracks.append(each.track.id);
    }
    kinds = records->countKinds(tracks, os);
}

// The start of each derived view: copies what does not depend on the order and leaves out the sort
// key, the direction and the sorted table. A new member that holds for any order must be copied
// here too, or it is lost on sorting. The annotator is not passed on; the new view makes its own
// when needed.
std::unique_ptr<VariantView> VariantView::tableOrder() const {
    std::unique_ptr<VariantView> view(new VariantView());
    view->name = name;
    view->sessionConnection = sessionConnection;
    view->genomeConnection = genomeConnection;
    view->viewTracks = viewTracks;
    view->rows = rows;
    view->columnSet = columnSet;
    view->hasRecords = hasRecords;
    view->kinds = kinds;
    return view;
}

// Tracks rank by their chromosomes' names, so that "Chromosome" sorts as a
// reader orders chromosomes; positions sort on each chromosome in the
// genome's order.
std::unique_ptr<VariantView> VariantView::sorted(std::optional<GixVariantSortKey> sortKey, bool descending,
                                                 GixOpStatus& os) const {
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    std::unique_ptr<VariantView> view = tableOrder();
    view->key = sortKey;
    view->descending = descending;
    // A key that no column of the view stands for still sorts, but leaves the column's id empty.
    const VariantColumn* column = sortKey.has_value() ? columnSet->findByStoreKey(*sortKey) : nullptr;
    view->sortColumnId = column == nullptr ? QString() : column->id;
    if (!sortKey.has_value() || rows == 0) {
        return view;
    }
    // One table serves both directions. If it was made ascending, a descending view reads it
    // backwards, and an ascending view derived from that one turns it forwards again. A table made
    // by sortedBy() for a column without a store key leaves `key` unset and so never matches here.
    if (sortedTable != nullptr && sortKey == key) {
        view->sortedTable = sortedTable;
        view->readBackwards = readBackwards != (descending != this->descending);
        return view;
    }
    QList<GixVariantTrack> tracksToSort;
    QStringList chromosomes;
    for (const Track& each : viewTracks) {
        tracksToSort.append(each.track);
        chromosomes.append(each.chromosome);
    }
    QStringList genomeOrder;
    for (const Database::Chromosome& chromosome : Database::chromosomes(genomeConnection.dbi, os)) {
        genomeOrder.append(chromosome.name);
    }
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    // The direction goes into the table itself, so a new one is read forwards even when
    // descending.
    const int id = sessionConnection.dbi->getVariantDbi()->createSortedView(
        FilterTableUtils::viewTracks(tracksToSort, chromosomes, *sortKey, genomeOrder), *sortKey, descending, os);
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    // Owned only once the store has reported success: no owner is made for an id from a failed
    // call.
    view->sortedTable = std::make_shared<const SortedTable>(sessionConnection, id);
    return view;
}

// The store's order is kept for the store's columns: the whole order
// reversed when descending. Any other column is ordered here, and its
// descending order is no reverse of the ascending one, missing values
// staying last.
std::unique_ptr<VariantView> VariantView::sortedBy(const QString& sortColumn, bool descending,
                                                   GixOpStatus& os) const {
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    const VariantColumn* column = sortColumn.isEmpty() ? nullptr : columnSet->find(sortColumn);
    // An empty or unknown column name falls back to the table's own order, with the direction
    // ignored.
    if (column == nullptr || column->storeKey.has_value()) {
        return sorted(column == nullptr ? std::nullopt : column->storeKey, column != nullptr && descending, os);
    }
    std::unique_ptr<VariantView> view = tableOrder();
    view->sortColumnId = column->id;
    view->descending = descending;
    if (rows == 0) {
        return view;
    }
    // Reading backwards would put the missing values first, so a table is shared only for the same
    // direction, and the other direction is computed anew.
    if (sortedTable != nullptr && sortColumnId == column->id && this->descending == descending) {
        view->sortedTable = sortedTable;
        return view;
    }
    // Computed over a view in table order even if this one is sorted, so that the result does not
    // depend on the order shown now.
    const QList<qint64> order = VariantOrder::compute(*tableOrder(), *column, descending, os);
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    QList<GixVariantViewTrack> tracks;
    for (int index = 0; index < viewTracks.size(); index++) {
        // Each track is passed with its place in the view, 0, 1, 2 and so on, not with a rank by
        // chromosome as for the store's columns.
        tracks.append(GixVariantViewTrack{viewTracks.at(index).track.id, index});
    }
    const int id = sessionConnection.dbi->getVariantDbi()->createOrderedView(tracks, order, os);
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    view->sortedTable = std::make_shared<const SortedTable>(sessionConnection, id);
    return view;
}

// Fills the rows in place with one request for the whole page. With no part asked for, or no
// record store, the rows stay as they came.
void VariantView::readRecords(GixDbi* session, QList<VariantRow>& rows, VariantRecordPart part, GixOpStatus& os) {
    VariantRecordDbi* records = recordDbi(session);
    if (part == VariantRecordPart::None || rows.isEmpty() || records == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const VariantRow& row : std::as_const(rows)) {
        ids.append(row.variant.recordId);
    }
    // The samples are asked for only when the caller wants them.
    const QList<GixVariantRecord> read = records->getRecords(ids, part == VariantRecordPart::Samples, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    // A record that cannot be decoded reads as empty: its row still shows.
    for (qsizetype index = 0; index < rows.size() && index < read.size(); index++) {
        // Answers belong to rows by their place in the list, so the ids must be asked for in the
        // rows' order. A shorter answer leaves the last rows without records.
        const GixVariantRecord& record = read.at(index);
        // An id of 0 means no record: the row keeps the zero file and kinds it was made with.
        if (record.id == 0) {
            continue;
        }
        VariantRow& row = rows[index];
        row.fileId = record.file;
        row.kinds = record.kinds;
        row.record.read(record);
    }
}

// Alternatives that are no sequence ('*', '.', symbolic) are the
// annotator's to leave out.
void VariantView::annotate(ConsequenceAnnotator& annotator, QList<VariantRow>& rows, GixOpStatus& os) {
    // Sorts places instead of rows, so the annotator goes up each sequence while the page keeps
    // its order. Rows of one sequence at 500, 100 and 300 are annotated as 1, 2, 0.
    std::vector<qsizetype> order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rows](qsizetype left, qsizetype right) {
        const GixVariant& a = rows.at(left).variant;
        const GixVariant& b = rows.at(right).variant;
        const GixDataId& aSequence = rows.at(left).track.sequence;
        const GixDataId& bSequence = rows.at(right).track.sequence;
        if (aSequence != bSequence) {
            return aSequence < bSequence;
        }
        return a.startPos < b.startPos;
    });
    for (const qsizetype index : order) {
        // Stopping here leaves part of the page annotated; deliver() then passes none of it on.
        if (os.isCanceledOrFailed()) {
            return;
        }
        VariantRow& row = rows[index];
        // Several alternatives share one field: "A,T" is annotated as two.
        const QList<QByteArray> alts = row.variant.obsData.split(',');
        row.consequences =
            annotator.annotate(row.track.sequence, row.variant.startPos, row.variant.refData, alts, os);
    }
}

bool VariantView::hasGenes(GixDbi* genome) {
    GixFeatureDbi* featureDbi = genome == nullptr ? nullptr : genome->getFeatureDbi();
    if (featureDbi == nullptr) {
        return false;
    }
    GixFeatureQuery genes;
    genes.topLevelOnly = true;
    // A status of its own: a genome whose features cannot be read counts as one without genes, and
    // the view still opens.
    GixOpStatusImpl os;
    const std::unique_ptr<GixDbiIterator<GixFeature>> found = featureDbi->getFeatures(genes, os);
    // One feature is enough, so nothing is counted. hasNext() reads from the database and may
    // itself fail, hence the second test of the error.
    return found != nullptr && !os.hasError() && found->hasNext() && !os.hasError();
}

// Completes a page and passes it on, moving `row` forward by one for each row handed over. False
// means stop, after an error or because the sink wants no more; only `os` tells which. An error
// comes before the first row, so the sink never gets part of a page that failed here.
bool VariantView::deliver(QList<VariantRow>& page, qint64& row, VariantRowParts parts, const RowSink& sink,
                          GixOpStatus& os) const {
    if (hasRecords) {
        readRecords(sessionConnection.dbi, page, parts.record, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
    }
    if (parts.consequences && genomeConnection.dbi != nullptr) {
        // Made on first need and kept for later pages and calls, so reading changes the view
        // although the method is const.
        if (annotator == nullptr) {
            annotator = std::make_unique<ConsequenceAnnotator>(genomeConnection.dbi);
        }
        annotate(*annotator, page, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
    }
    for (const VariantRow& each : std::as_const(page)) {
        if (!sink(row++, each)) {
            return false;
        }
    }
    page.clear();
    return true;
}

void VariantView::readRows(qint64 first, qint64 count, const RowSink& sink, GixOpStatus& os) const {
    readRows(first, count, VariantRowParts(), sink, os);
}

void VariantView::readRows(qint64 first, qint64 count, VariantRowParts parts, const RowSink& sink,
                           GixOpStatus& os) const {
    // The end is worked out before a negative start is raised to 0, so the part before the first
    // row uses up the count: first -2 and count 5 read rows 0 to 2. A negative count reads
    // nothing.
    const qint64 end = std::min(rows, first + std::max<qint64>(count, 0));
    first = std::max<qint64>(first, 0);
    if (first >= end || os.isCanceledOrFailed()) {
        return;
    }
    GixVariantDbi* variantDbi = sessionConnection.dbi->getVariantDbi();
    if (sortedTable != nullptr) {
        // Neighbouring rows of a sorted view may come from different tracks, so each row's track
        // is looked up by id.
        QHash<GixDataId, int> trackIndexes;
        for (int index = 0; index < viewTracks.size(); index++) {
            trackIndexes.insert(viewTracks.at(index).track.id, index);
        }
        for (qint64 row = first; row < end;) {
            // If pages held 4 rows, a view of 10 read backwards would take table rows 6 to 9 for
            // row 0, 2 to 5 for row 4, and 0 and 1 for row 8, where the page shrinks to 2.
            const qint64 pageSize = std::min(kPageSize, end - row);
            // Backwards, the page ending where this one starts from the end.
            const qint64 tableRow = readBackwards ? rows - row - pageSize : row;
            const QList<GixTrackVariant> page =
                variantDbi->getSortedViewRows(sortedTable->id, tableRow, pageSize, os);
            if (os.isCanceledOrFailed()) {
                return;
            }
            // Forwards, a short page does no harm, as the next one starts after the rows it gave.
            // Backwards, the places are counted from the end, and a short page would put rows at
            // wrong numbers.
            if (page.isEmpty() || (readBackwards && page.size() != pageSize)) {
                os.setError(changedMeanwhile());
                return;
            }
            QList<VariantRow> rowsRead;
            rowsRead.reserve(page.size());
            for (qsizetype i = 0; i < page.size(); i++) {
                // A backwards page is also turned over: of 4 rows, the last comes first.
                const GixTrackVariant& each = page.at(readBackwards ? page.size() - 1 - i : i);
                const Track& track = viewTracks.at(trackIndexes.value(each.track));
                rowsRead.append(VariantRow{each.variant, track.track, track.chromosome, 0, 0, VcfRecord(), {}});
            }
            // The loop has no step of its own: deliver() moves `row` past the page.
            if (!deliver(rowsRead, row, parts, sink, os)) {
                return;
            }
        }
        return;
    }
    // The rows may span several tracks: each track's share is read in pages.
    auto after = std::upper_bound(viewTracks.cbegin(), viewTracks.cend(), first,
                                  [](qint64 value, const Track& track) { return value < track.firstRow; });
    // The track before the first one that starts after `first` holds it. With starts 0, 5 and 5,
    // row 5 leads to the third track, past the empty second one.
    for (qsizetype index = std::max<qsizetype>(0, after - viewTracks.cbegin() - 1);
         index < viewTracks.size() && viewTracks.at(index).firstRow < end; index++) {
        const Track& track = viewTracks.at(index);
        // Only the first track read can begin in its middle; the later ones begin at their own
        // first row.
        qint64 row = std::max(first, track.firstRow);
        const qint64 trackEnd = std::min(end, track.firstRow + track.rowCount);
        while (row < trackEnd) {
            const qint64 pageSize = std::min(kPageSize, trackEnd - row);
            // The store counts within the track: row 7 of the view is offset 2 in a track that
            // starts at row 5.
            std::unique_ptr<GixDbiIterator<GixVariant>> page =
                variantDbi->getVariants(track.track.id, row - track.firstRow, pageSize, os);
            if (page == nullptr || os.isCanceledOrFailed()) {
                return;
            }
            QList<VariantRow> rowsRead;
            rowsRead.reserve(pageSize);
            while (rowsRead.size() < pageSize && page->hasNext()) {
                const GixVariant variant = page->next();
                // The iterator reports a failed step only on the status.
                if (os.isCanceledOrFailed()) {
                    return;
                }
                rowsRead.append(VariantRow{variant, track.track, track.chromosome, 0, 0, VcfRecord(), {}});
            }
            if (os.isCanceledOrFailed()) {
                return;
            }
            // Taken before deliver(), which empties the page. The rows of a short page still reach
            // the sink; the error is set after them.
            const bool whole = rowsRead.size() == pageSize;
            if (!deliver(rowsRead, row, parts, sink, os) || !whole) {
                if (!whole && !os.isCanceledOrFailed()) {
                    os.setError(changedMeanwhile());
                }
                return;
            }
        }
    }
}

// Gives -1 for an offset or track out of range, for a variant the sorted table lacks, and on an
// error.
qint64 VariantView::rowOf(int trackIndex, qint64 offset, GixOpStatus& os) const {
    if (trackIndex < 0 || trackIndex >= viewTracks.size() || offset < 0 || os.isCanceledOrFailed()) {
        return -1;
    }
    const Track& track = viewTracks.at(trackIndex);
    if (sortedTable == nullptr) {
        return offset < track.rowCount ? track.firstRow + offset : -1;
    }
    const qint64 row =
        sessionConnection.dbi->getVariantDbi()->getSortedViewRow(sortedTable->id, track.track.id, offset, os);
    if (row < 0 || row >= rows) {
        return -1;
    }
    // The mirror of reading backwards: in a view of 10 rows, table row 3 is shown as row 6.
    return readBackwards ? rows - 1 - row : row;
}

} // namespace Gix
