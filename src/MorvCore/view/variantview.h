#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "MorvCore/consequence/transcriptconsequence.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvFormat/vcf/vcfrecord.h"

namespace Gix {

class ConsequenceAnnotator;
class GixDbi;
class GixOpStatus;
class VariantFields;

// One row of a view: the variant with the track it belongs to and the name
// of the chromosome that track lies on (empty when the name cannot be read),
// and, when read with it (VariantRecordPart), the variant's record: the
// file it came from (0 when not read or none was kept), its VariantKinds
// mask and its values; and, when read with them (VariantRowParts), the
// consequences of its alternative alleles, empty when not read or when the
// genome could not say.
struct VariantRow {
    GixVariant variant;
    GixVariantTrack track;
    QString chromosome;
    qint64 fileId = 0;
    int kinds = 0;
    VcfRecord record;
    VariantConsequences consequences;
};

// The rows of one filter's results as the navigator, the export and the
// command line list them: every track the filtered-track table lists under
// the filter's name ("Default": the imported tracks) in table order, each in
// insertion order, unless a sort order is given; then they come from a
// sorted view the variant store keeps in its connection's temporary storage
// while the view lives. Rows are numbered from 0. A view knows the columns
// its session's rows can be listed under, and how many of its rows are of
// each kind.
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
    // The same, sorted as sortedBy() sorts.
    static std::unique_ptr<VariantView> open(const GixDbiConnection& session, const GixDbiConnection& genome,
                                             const QString& filterName, const QString& sortColumn, bool descending,
                                             GixOpStatus& os);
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
    // The same tracks ordered by the column with id `sortColumn` of
    // columns(); an empty or unknown id gives the table order. A column the
    // store sorts is sorted as sorted() does; any other by its cells
    // (VariantOrder: numbers as numbers, a missing value last in either
    // direction, rows of equal values in table order).
    std::unique_ptr<VariantView> sortedBy(const QString& sortColumn, bool descending, GixOpStatus& os) const;

    const QString& filterName() const { return name; }
    qint64 rowCount() const { return rows; }
    const QList<Track>& tracks() const { return viewTracks; }
    std::optional<GixVariantSortKey> sortKey() const { return key; }
    // The id of the column the rows are sorted by; empty in table order.
    const QString& sortColumn() const { return sortColumnId; }
    bool isDescending() const { return descending; }
    const VariantColumns& columns() const { return *columnSet; }
    // Null for a session without records.
    const std::shared_ptr<const VariantFields>& fields() const { return columnSet->fields(); }
    // How many rows have each VariantKinds mask, rows without a record under
    // 0, once countKinds() counted them (a view sorted from this one keeps
    // them); empty before.
    const QHash<int, qint64>& kindCounts() const { return kinds; }
    // A query over every row: for whoever shows the counts, not for a
    // reader of the rows.
    void countKinds(GixOpStatus& os);
    GixDbi* sessionDbi() const { return sessionConnection.dbi; }
    GixDbi* genomeDbi() const { return genomeConnection.dbi; }

    // Rows first ... first + count - 1 (those that exist) to `sink`, in
    // order, a page per store read.
    void readRows(qint64 first, qint64 count, const RowSink& sink, GixOpStatus& os) const;
    // The same with `parts` of each row: its record's part, and its
    // consequences from an annotator on the genome that the view keeps for
    // the readings after this one (none without a genome).
    void readRows(qint64 first, qint64 count, VariantRowParts parts, const RowSink& sink, GixOpStatus& os) const;
    // Fills `part` of the records of `rows`, read by their variants' record
    // ids from `session` (which has records) in one store call.
    static void readRecords(GixDbi* session, QList<VariantRow>& rows, VariantRecordPart part, GixOpStatus& os);
    // Fills the consequences of `rows` from `annotator`, their alleles
    // being the Variant rows' (REF, and ALT split at its commas: a VCF
    // record's alternatives, a simple-format SNP's observed allele). Rows
    // are annotated chromosome by chromosome, in position order, as the
    // annotator serves them fastest, whatever their order in `rows`.
    static void annotate(ConsequenceAnnotator& annotator, QList<VariantRow>& rows, GixOpStatus& os);
    // Whether the genome database `genome` holds any gene: without one every
    // variant is intergenic. False on a read error.
    static bool hasGenes(GixDbi* genome);
    // The row of the variant at `offset` (insertion order) in
    // tracks()[trackIndex]; -1 when the view lacks it.
    qint64 rowOf(int trackIndex, qint64 offset, GixOpStatus& os) const;

private:
    VariantView() = default;
    // This view's tracks, counts and columns in table order.
    std::unique_ptr<VariantView> tableOrder() const;
    // Hands each page of rows to `sink` after reading `parts` of them;
    // false from the sink stops.
    bool deliver(QList<VariantRow>& page, qint64& row, VariantRowParts parts, const RowSink& sink,
                 GixOpStatus& os) const;

    QString name;
    GixDbiConnection sessionConnection;
    GixDbiConnection genomeConnection;
    QList<Track> viewTracks;
    qint64 rows = 0;
    std::optional<GixVariantSortKey> key;
    QString sortColumnId;
    bool descending = false;
    std::shared_ptr<const VariantColumns> columnSet;
    bool hasRecords = false;
    QHash<int, qint64> kinds;
    // The store's sorted view, shared by the views of its order and of the
    // reverse one; null in table order.
    struct SortedTable;
    std::shared_ptr<const SortedTable> sortedTable;
    // Rows read from the end of the sorted table: the other direction of
    // the order it was made in.
    bool readBackwards = false;
    // Made at the first reading of consequences and kept, with the genes of
    // the chromosome it last served: a view is read from one thread at a
    // time. Views made from this one make their own.
    mutable std::unique_ptr<ConsequenceAnnotator> annotator;
};

} // namespace Gix
