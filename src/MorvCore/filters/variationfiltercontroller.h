#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class FilterTableDbi;
class GixOpStatus;
class GixVariantDbi;
class Session;
class VariationFilter;
class VariationFilterRegistry;

// Runs the registered filters over a session's imported variant tracks,
// keeps their results in the session database as derived tracks listed in
// the filtered-track table (one per imported track with a passing variant),
// and serves the current filter's variants as numbered rows.
//
// The rows run through all tracks of the current filter in table order,
// track after track, each in insertion order, unless a sort order is set:
// then they come from a sorted view the variant store keeps in its
// temporary storage, rebuilt at every refresh. Either way they are read through a
// window of 200 rows into a cache of about 800, which drops its 400 oldest
// insertions when a new window would overflow it. A miss below the previous
// miss loads the row and the 199 before it, any other miss the row and the
// 199 after it, so that scrolling either way keeps hitting the cache.
//
// Operations that read or write storage take a status: each filter and the
// table read run with a status of their own, so that one failure does not
// keep the others from being done, and the first error is reported on `os`.
// Each filter's results are replaced in one transaction, together with a
// note of what they answer (the filter's parameters, the session's imported
// tracks, the genome database) and of the result tracks with their counts,
// so that results another program rewrote are not taken for them: on an
// error the results stored before stay as they were, and a view whose
// stored results do not answer the filter's parameters shows no rows.
// Without a session the controller has no stores and 0 rows. Used on the GUI thread only; filters run
// synchronously inside the calls, reporting to the progress hook now and
// then.
class VariationFilterController : public QObject {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;
    // Passing variants are written in batches of this size, one storage
    // call each.
    static constexpr int kBatchSize = 800;
    static constexpr int kWindowSize = 200;
    static constexpr int kCacheCapacity = 800;
    static constexpr int kEvictionCount = 400;
    // Variants filtered between two calls of the progress hook.
    static constexpr int kProgressInterval = 8192;
    // The session's Meta property, followed by the filter's name, that notes
    // what the filter's stored results answer.
    static constexpr const char* kResultsPropertyPrefix = "morv-filter-results:";
    // The session's Meta property, followed by the filter's name, that holds
    // the filter's parameters as an encoded query ("KEY=VALUE&...").
    static constexpr const char* kParametersPropertyPrefix = "morv-filter-parameters:";
    // A filter's parameters as the session stores them under
    // kParametersPropertyPrefix.
    static QString encodeParameters(const QVariantMap& parameters);
    // The session's Meta property naming the filter shown last.
    static constexpr const char* kCurrentFilterProperty = "morv-current-filter";
    // A search lists at most this many rows.
    static constexpr int kSearchLimit = 10000;

    // What search() found.
    struct SearchResult {
        enum class Kind {
            NotFound,
            PublicId,
            Position,
            Gene,
        };
        Kind kind = Kind::NotFound;
        // The view's rows that match, ascending; for a gene, the SNPs
        // inside it. At most kSearchLimit.
        QList<int> rows;
        bool truncated = false;
        // For a gene: its name as stored, its chromosome and span (the
        // union of its transcripts on that chromosome), positions as the
        // table shows them, both included.
        QString geneName;
        QString chromosome;
        qint64 firstPosition = 0;
        qint64 lastPosition = 0;
    };

    // Told the share of the computation done, 0 ... 100, when it starts and
    // every kProgressInterval variants; it may let the GUI run (process
    // events). It must not call into the controller except for
    // detachSession(), which, like the session's destruction, stops the
    // computation: the filter being computed keeps its earlier results, and
    // the session's databases stay open until the computation has unwound.
    using ProgressHook = std::function<void(int percent)>;

    // Starts with the registry's first filter (with untranslated names the
    // "All" filter); with none a recovery check fails with "NO filters
    // found". The filters' parameters now are their defaults: a session that
    // stores none for a filter gets them. The registry is not owned and must
    // outlive the controller.
    explicit VariationFilterController(VariationFilterRegistry* registry, QObject* parent = nullptr);
    ~VariationFilterController() override;

    // Binds the session's stores, takes the filter shown last and every
    // filter's parameters as the session stores them (a session storing no
    // current filter starts at the "All" filter, one storing no parameters
    // for a filter at its defaults), builds the search indexes
    // of its imported tracks once, recomputes every registered filter whose
    // stored results do not answer its current parameters (replacing them),
    // and shows the current filter. Results that still answer are kept as
    // they are: an attach that recomputes nothing writes nothing. A null session fails a recovery
    // check with "Session is NULL" and changes nothing; a session database
    // without a variant store or filtered-track table ("Variant DBI is NULL",
    // "Filter TableDBI is NULL"), or a controller without a filter ("Filter
    // is not set"), leaves the controller without a session. The session is
    // not owned; when it is destroyed the controller drops it.
    void setSession(Session* session, GixOpStatus& os);
    // Drops the session's stores, tracks and cached rows; afterwards the
    // controller never touches them and reports 0 rows. Call it before the
    // session closes; the session's destruction also does it. During a
    // computation it stops it (see ProgressHook).
    void detachSession();

    // Shows the filter registered under `filterId` ("all", "region",
    // "gene"), from the results computed before, and notes it in the
    // session as the filter shown last. An unknown id fails a recovery check
    // with "No filter with the name found" and changes nothing.
    void setCurrentFilter(const QString& filterId, GixOpStatus& os);
    // The id the current filter is registered under; empty without one.
    QString getCurrentFilterId() const;
    // The current filter's display name, translated; empty without one.
    QString getCurrentFilterDisplayName() const;

    // Orders the rows by `key` (nullopt: the table order), reversed when
    // `descending`, and shows them from the first. The order stays for
    // later filters and sessions until set again.
    void setSortOrder(std::optional<GixVariantSortKey> key, bool descending, GixOpStatus& os);
    std::optional<GixVariantSortKey> getSortKey() const { return sortKey; }
    bool isSortDescending() const { return sortDescending; }

    // Finds `text` among the current view's rows: a position ("26300",
    // "26,300", "chr1:26300", the chromosome as the table names it, case
    // aside) matches the SNPs at the first position at or after it on that
    // chromosome (on each chromosome without one); otherwise a public id,
    // exactly; otherwise a gene or transcript whose name is `text`, whose
    // rows are the SNPs inside it. The first search of a view builds the
    // search indexes its tracks lack, in the session database.
    SearchResult search(const QString& text, GixOpStatus& os);
    // Recomputes the current filter alone, after its parameters changed, and
    // shows it. Does nothing without a session.
    void recomputeCurrentFilter(GixOpStatus& os);
    // Recomputes `filter`, one of the registry's, alone and shows the
    // current filter. Does nothing without a session.
    void recomputeFilter(VariationFilter* filter, GixOpStatus& os);
    VariationFilter* getCurrentFilter() const { return currentFilter; }
    // False when the current filter's results could not be computed for its
    // parameters (the view then has no rows), or without a session.
    bool hasCurrentResults() const;
    bool hasSession() const { return session != nullptr; }
    // Every variant of the session's imported tracks, what the "All" view
    // lists; 0 without a session.
    qint64 getSessionVariantCount() const { return sessionVariantCount; }

    void setProgressHook(const ProgressHook& hook) { progressHook = hook; }
    // True while setSession() or a recompute runs the filters. Meanwhile the
    // controller has no rows, and a setSession() or a recompute from inside
    // the progress hook fails a recovery check with "Variation filters are
    // being computed" and does nothing.
    bool isComputing() const { return computation != nullptr; }

    int getRowCount() const { return rowCount; }
    int getColumnCount() const { return kColumnCount; }
    // "PublicID", "Position", "Ref", "Observed"; empty for any other column.
    QString getColumnName(int column) const;
    // The cell text: the public id, the start position in decimal, the
    // reference and the observed bytes as text up to the first zero byte;
    // empty for another column. A row outside 0 ... getRowCount() - 1 fails
    // a recovery check with "Row index is invalid!" and gives empty text.
    QString getData(int row, int column);
    // An empty variant for a row outside the rows. Read errors are logged.
    GixVariant getVariant(int row);
    // As getVariant(row), with read errors set on `os`.
    GixVariant getVariant(int row, GixOpStatus& os);
    // The track a row belongs to; an empty track for a row outside the
    // rows. May read the row.
    GixVariantTrack getTrack(int row);
    // The name of the genome sequence the row's track lies on; empty for a
    // row outside the rows or when the name cannot be read.
    QString getChromosomeName(int row);

private:
    // The rows of one track of the current filter.
    struct TrackRows {
        GixVariantTrack track;
        QString chromosome;
        int firstRow = 0;
        int rowCount = 0;
    };

    // The state of one run of the filters.
    struct Computation;

    struct CachedRow {
        GixVariant variant;
        // In `tracks`.
        int trackIndex = -1;
    };

    void startComputation(const QList<GixVariantTrack>& initialTracks, int filterCount);
    // Ends the computation; true when the session was detached meanwhile,
    // and the controller has now let go of its stores.
    bool finishComputation();
    // Counts one variant filtered and calls the progress hook when it is
    // due; true when the computation is to stop.
    bool variantFiltered();
    // What the results of `filter` answer, with `parameters`, over the
    // imported tracks as `inputs` describes them.
    static QString resultsNote(const VariationFilter* filter, const QVariantMap& parameters, const QString& inputs);
    // The imported tracks, each with its count of variants, and the genome
    // database's file; `variantCount` gets the sum of the counts.
    QString describeInputs(const QList<GixVariantTrack>& initialTracks, qint64& variantCount,
                           GixOpStatus& os) const;
    // The tracks the session lists under `filterName`, each with its count
    // of variants: what the stored note ties the results to.
    QString describeResults(const QString& filterName, GixOpStatus& os) const;
    // Whether the session notes, for the tracks it holds as the results of
    // `filter`, that they answer its parameters (or its former parameters,
    // VariationFilter::getFormerParameters()) over `inputs`; false when
    // that cannot be read.
    bool storesResultsFor(const VariationFilter* filter, const QString& inputs) const;
    // Recomputes `filter` and stores `note` with its results, or marks its
    // view as unanswered on a failure.
    void applyFilter(VariationFilter* filter, const QList<GixVariantTrack>& initialTracks, const QString& note,
                     GixOpStatus& os);
    void filterTrack(VariationFilter* filter, const GixVariantTrack& initialTrack, GixOpStatus& os);
    void refresh(GixOpStatus& os);
    // Drops the sorted view through the store, unless the session's
    // databases are gone already.
    void clearRows(bool storesAlive = true);
    void sessionDestroyedMeanwhile();
    // The parameters and the current filter the session stores.
    void restoreViewState();
    void storeCurrentFilter(GixOpStatus& os);
    void buildSortedView(GixOpStatus& os);
    // The track index of `row` (valid), loading it when need be; -1 when it cannot be read.
    int trackIndexOfRow(int row);
    // The view's row of the variant at `offset` in tracks[trackIndex]; -1
    // when outside the view.
    int rowOf(int trackIndex, qint64 offset, GixOpStatus& os);
    void searchPosition(const QString& chromosome, qint64 position, SearchResult& result, GixOpStatus& os);
    void searchPublicId(const QString& publicId, SearchResult& result, GixOpStatus& os);
    void searchGene(const QString& name, SearchResult& result, GixOpStatus& os);
    // Builds the search indexes the tracks lack.
    void indexForSearches(const QList<GixVariantTrack>& viewTracks);
    void addHits(int trackIndex, const QList<GixVariantHit>& hits, SearchResult& result, GixOpStatus& os);
    void finishSearch(SearchResult::Kind kind, SearchResult& result, GixOpStatus& os);
    void updateCache(int row, bool forward, GixOpStatus& os);
    void loadRows(int first, int count, GixOpStatus& os);
    void evictCache(int count);
    // The index in `tracks` of the track holding `row`, a valid row.
    int trackIndexOf(int row) const;
    QString chromosomeName(const GixVariantTrack& track) const;

    VariationFilterRegistry* registry;
    VariationFilter* currentFilter = nullptr;
    Session* session = nullptr;
    GixVariantDbi* variantDbi = nullptr;
    FilterTableDbi* filterTableDbi = nullptr;
    QMetaObject::Connection sessionDestroyed;
    ProgressHook progressHook;
    std::unique_ptr<Computation> computation;

    // Names of the filters whose stored results do not answer their current
    // parameters, since their computation failed.
    QSet<QString> unanswered;
    // Each filter's parameters when the controller was made, by filter name.
    QHash<QString, QVariantMap> defaultParameters;
    QList<TrackRows> tracks;
    int rowCount = 0;
    qint64 sessionVariantCount = 0;
    QHash<int, CachedRow> cache;
    std::optional<GixVariantSortKey> sortKey;
    bool sortDescending = false;
    // The store's id of the sorted view the rows come from; 0 for the table
    // order.
    int sortedView = 0;
    // The index in `tracks` of each track of the sorted view.
    QHash<GixDataId, int> sortedTrackIndexes;
    // Rows in the order they were put into the cache; a row loaded again
    // while cached is listed again, so an eviction can free fewer rows than
    // it takes from here.
    QList<int> insertionList;
    // 0 after every refresh.
    int lastMissRow = 0;
};

} // namespace Gix
