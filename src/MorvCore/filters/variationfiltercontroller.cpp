#include "MorvCore/filters/variationfiltercontroller.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <limits>
#include <memory>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/generecordkeys.h"

namespace Gix {

namespace {

const char* const kColumnNames[VariationFilterController::kColumnCount] = {"PublicID", "Position", "Ref", "Observed"};
const char* const kComputingMessage = "Variation filters are being computed";
// Part of every results note: raised whenever a filter comes to answer
// differently for the same parameters, so that results stored by an earlier
// version are computed again. 2: the gene filter's "Untranslated region
// (UTR)" passes the untranslated parts of exons, where it passed the SNPs
// in no gene (now "Intergenic"). 3: the note lists the result tracks with
// their counts, and a session's tracks are bound to their chromosomes by
// name.
constexpr int kResultsVersion = 3;

// "Default" has no tracks of its own: its view is the imported tracks.
bool storesResults(const VariationFilter* filter) {
    return filter->getFilterName() != QLatin1String(AllVariantsFilter::kFilterName);
}

// Keeps the first error: a step run on a status of its own reports here
// only when nothing failed before it.
void keepFirstError(GixOpStatus& os, const GixOpStatus& step) {
    if (step.hasError() && !os.hasError()) {
        os.setError(step.getError());
    }
}

QVariantMap decodeParameters(const QString& text) {
    QVariantMap parameters;
    for (const auto& [key, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded)) {
        parameters.insert(key, value);
    }
    return parameters;
}

// The passing variants of one imported track on their way into the derived
// track: the first batch creates the track and lists it in the
// filtered-track table, later batches are appended to it.
class DerivedTrackWriter {
public:
    DerivedTrackWriter(const GixVariantTrack& initialTrack, const QByteArray& filterName, GixVariantDbi* variantDbi,
                       FilterTableDbi* filterTableDbi)
        : filterName(filterName), variantDbi(variantDbi), filterTableDbi(filterTableDbi) {
        derivedTrack.sequence = initialTrack.sequence;
        batch.reserve(VariationFilterController::kBatchSize);
    }

    void add(const GixVariant& variant, GixOpStatus& os) {
        batch.append(variant);
        if (batch.size() == VariationFilterController::kBatchSize) {
            flush(os);
        }
    }

    void flush(GixOpStatus& os) {
        if (batch.isEmpty()) {
            return;
        }
        BufferedDbiIterator<GixVariant> variants(batch);
        batch.clear();
        if (created) {
            variantDbi->addVariantsToTrack(derivedTrack, variants, os);
            return;
        }
        variantDbi->createVariantTrack(derivedTrack, variants, QString(), os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        created = true;
        filterTableDbi->addFilteredTrack(FilteredVariantTrack(derivedTrack.id, filterName), os);
    }

private:
    QByteArray filterName;
    GixVariantDbi* variantDbi;
    FilterTableDbi* filterTableDbi;
    GixVariantTrack derivedTrack;
    bool created = false;
    QList<GixVariant> batch;
};

} // namespace

struct VariationFilterController::Computation {
    // One more user of each database: should the session go while the
    // progress hook runs, the stores in use stay valid until the
    // computation has unwound.
    GixDbiConnection sessionConnection;
    GixDbiConnection genomeConnection;
    qint64 variantsToFilter = 0;
    qint64 variantsFiltered = 0;
    qint64 nextReport = 0;
    // Set by a detach meanwhile.
    bool stopRequested = false;
};

VariationFilterController::VariationFilterController(VariationFilterRegistry* registry, QObject* parent)
    : QObject(parent), registry(registry) {
    const QList<VariationFilter*> filters = registry == nullptr ? QList<VariationFilter*>() : registry->getFilters();
    RECOVERY_CHECK(!filters.isEmpty(), QStringLiteral("NO filters found"), );
    currentFilter = filters.first();
    for (const VariationFilter* filter : filters) {
        defaultParameters.insert(filter->getFilterName(), filter->getParameters());
    }
}

VariationFilterController::~VariationFilterController() = default;

// Values as text: the store keeps text, and the filters read their
// parameters from text as well as from numbers.
QString VariationFilterController::encodeParameters(const QVariantMap& parameters) {
    QUrlQuery query;
    for (auto value = parameters.cbegin(); value != parameters.cend(); ++value) {
        query.addQueryItem(value.key(), value.value().toString());
    }
    return query.toString(QUrl::FullyEncoded);
}

void VariationFilterController::setSession(Session* newSession, GixOpStatus& os) {
    RECOVERY_CHECK(newSession != nullptr, QStringLiteral("Session is NULL"), );
    RECOVERY_CHECK(!isComputing(), QLatin1String(kComputingMessage), );
    if (os.isCanceledOrFailed()) {
        return;
    }
    detachSession();
    GixDbi* dbi = newSession->dbi();
    GixVariantDbi* newVariantDbi = dbi == nullptr ? nullptr : dbi->getVariantDbi();
    RECOVERY_CHECK(newVariantDbi != nullptr, QStringLiteral("Variant DBI is NULL"), );
    FilterTableDbi* newFilterTableDbi = dbi->getFilterTableDbi();
    RECOVERY_CHECK(newFilterTableDbi != nullptr, QStringLiteral("Filter TableDBI is NULL"), );
    RECOVERY_CHECK(currentFilter != nullptr, QStringLiteral("Filter is not set"), );

    session = newSession;
    variantDbi = newVariantDbi;
    filterTableDbi = newFilterTableDbi;
    // Emitted once the session has released its databases: only the
    // pointers are dropped, nothing is read through them.
    sessionDestroyed =
        connect(session, &QObject::destroyed, this, &VariationFilterController::sessionDestroyedMeanwhile);
    restoreViewState();

    const QString sessionFile = dbi->getDbiId();
    const QList<GixVariantTrack> initialTracks = FilterTableUtils::getInitialTracks(filterTableDbi, variantDbi, os);
    const QString inputs = describeInputs(initialTracks, sessionVariantCount, os);
    if (os.isCanceledOrFailed()) {
        // Nothing can be checked against the imported tracks: no view is
        // shown, rather than stored results that may answer other SNPs.
        for (const VariationFilter* filter : registry->getFilters()) {
            unanswered.insert(filter->getFilterName());
        }
        Database::nameFileInError(sessionFile, os);
        return;
    }
    // Once per session: the "All" view searches the imported tracks.
    indexForSearches(initialTracks);
    QList<std::pair<VariationFilter*, QString>> due;
    for (VariationFilter* filter : registry->getFilters()) {
        if (storesResults(filter) && !storesResultsFor(filter, inputs)) {
            due.append({filter, resultsNote(filter, filter->getParameters(), inputs)});
        }
    }
    if (!due.isEmpty()) {
        startComputation(initialTracks, int(due.size()));
        for (const auto& [filter, note] : due) {
            GixOpStatusImpl filterStatus;
            applyFilter(filter, initialTracks, note, filterStatus);
            keepFirstError(os, filterStatus);
            if (computation->stopRequested) {
                break;
            }
        }
        if (finishComputation()) {
            return;
        }
    }
    GixOpStatusImpl refreshStatus;
    refresh(refreshStatus);
    keepFirstError(os, refreshStatus);
    Database::nameFileInError(sessionFile, os);
}

void VariationFilterController::sessionDestroyedMeanwhile() {
    // The temporary storage went with the connection.
    clearRows(false);
    detachSession();
}

void VariationFilterController::detachSession() {
    disconnect(sessionDestroyed);
    session = nullptr;
    sessionVariantCount = 0;
    unanswered.clear();
    clearRows();
    // The computation still reads and writes through the stores; it lets go
    // of them when it has stopped.
    if (isComputing()) {
        computation->stopRequested = true;
        return;
    }
    variantDbi = nullptr;
    filterTableDbi = nullptr;
}

// While the filters run, the choice is only noted: the refresh at the end
// shows it.
void VariationFilterController::setCurrentFilter(const QString& filterId, GixOpStatus& os) {
    VariationFilter* filter = registry == nullptr ? nullptr : registry->getFilter(filterId);
    RECOVERY_CHECK(filter != nullptr, QStringLiteral("No filter with the name found"), );
    currentFilter = filter;
    if (!isComputing()) {
        refresh(os);
        storeCurrentFilter(os);
    }
}

QString VariationFilterController::getCurrentFilterId() const {
    return registry == nullptr || currentFilter == nullptr ? QString() : registry->idOf(currentFilter);
}

QString VariationFilterController::getCurrentFilterDisplayName() const {
    const QString id = getCurrentFilterId();
    return id.isEmpty() ? QString() : VariationFilterRegistry::displayName(id);
}

void VariationFilterController::setSortOrder(std::optional<GixVariantSortKey> key, bool descending,
                                             GixOpStatus& os) {
    sortKey = key;
    sortDescending = key.has_value() && descending;
    if (session != nullptr && !isComputing()) {
        refresh(os);
    }
}

// Read with statuses of their own: a session that stores nothing, or
// cannot be read here, starts at the "All" filter with the default
// parameters, whatever the session before it chose.
void VariationFilterController::restoreViewState() {
    GixDbi* dbi = session->dbi();
    const QList<VariationFilter*> filters = registry->getFilters();
    for (VariationFilter* filter : filters) {
        GixOpStatusImpl readStatus;
        const QString stored = dbi->getProperty(
            QLatin1String(kParametersPropertyPrefix) + filter->getFilterName(), QString(), readStatus);
        filter->setParameters(defaultParameters.value(filter->getFilterName()));
        if (!readStatus.hasError() && !stored.isEmpty()) {
            filter->setParameters(decodeParameters(stored));
        }
    }
    GixOpStatusImpl readStatus;
    const QString shown = dbi->getProperty(QLatin1String(kCurrentFilterProperty), QString(), readStatus);
    VariationFilter* all = nullptr;
    for (VariationFilter* filter : filters) {
        if (filter->getFilterName() == shown) {
            currentFilter = filter;
            return;
        }
        if (filter->getFilterName() == QLatin1String(AllVariantsFilter::kFilterName)) {
            all = filter;
        }
    }
    currentFilter = all != nullptr ? all : filters.first();
}

// Written only when it changes: showing a session writes nothing.
void VariationFilterController::storeCurrentFilter(GixOpStatus& os) {
    if (session == nullptr || currentFilter == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    GixDbi* dbi = session->dbi();
    const QString name = currentFilter->getFilterName();
    GixOpStatusImpl readStatus;
    if (dbi->getProperty(QLatin1String(kCurrentFilterProperty), QString(), readStatus) == name &&
        !readStatus.hasError()) {
        return;
    }
    dbi->setProperty(QLatin1String(kCurrentFilterProperty), name, os);
    Database::nameFileInError(dbi->getDbiId(), os);
}

void VariationFilterController::recomputeCurrentFilter(GixOpStatus& os) {
    recomputeFilter(currentFilter, os);
}

void VariationFilterController::recomputeFilter(VariationFilter* filter, GixOpStatus& os) {
    if (session == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    RECOVERY_CHECK(filter != nullptr, QStringLiteral("Filter is not set"), );
    RECOVERY_CHECK(!isComputing(), QLatin1String(kComputingMessage), );
    const QString sessionFile = session->dbi()->getDbiId();
    const QList<GixVariantTrack> initialTracks = FilterTableUtils::getInitialTracks(filterTableDbi, variantDbi, os);
    qint64 variantCount = 0;
    const QString inputs = describeInputs(initialTracks, variantCount, os);
    if (os.isCanceledOrFailed()) {
        // The parameters changed; the stored results answer the old ones.
        unanswered.insert(filter->getFilterName());
        clearRows();
        Database::nameFileInError(sessionFile, os);
        return;
    }
    // The filter's tracks, which the rows may come from, are about to go.
    clearRows();
    startComputation(initialTracks, 1);
    applyFilter(filter, initialTracks, resultsNote(filter, filter->getParameters(), inputs), os);
    if (finishComputation()) {
        return;
    }
    GixOpStatusImpl refreshStatus;
    refresh(refreshStatus);
    keepFirstError(os, refreshStatus);
    Database::nameFileInError(sessionFile, os);
}

bool VariationFilterController::hasCurrentResults() const {
    return session != nullptr && currentFilter != nullptr && !unanswered.contains(currentFilter->getFilterName());
}

QString VariationFilterController::resultsNote(const VariationFilter* filter, const QVariantMap& parameters,
                                               const QString& inputs) {
    QStringList texts;
    for (auto value = parameters.cbegin(); value != parameters.cend(); ++value) {
        texts.append(value.key() + QLatin1Char('=') + value.value().toString());
    }
    return QStringLiteral("results %1; filter %2; parameters %3; %4")
        .arg(kResultsVersion)
        .arg(filter->getFilterName(), texts.join(QLatin1Char('&')), inputs);
}

// The imported tracks never change once stored, and a genome database is
// replaced, never rewritten: their ids, counts and the genome file's size
// and time tell whether stored results still answer.
QString VariationFilterController::describeInputs(const QList<GixVariantTrack>& initialTracks,
                                                  qint64& variantCount, GixOpStatus& os) const {
    variantCount = 0;
    if (os.isCanceledOrFailed()) {
        return QString();
    }
    QStringList trackTexts;
    for (const GixVariantTrack& track : initialTracks) {
        const qint64 count = variantDbi->countVariants(track.id, os);
        if (os.isCanceledOrFailed()) {
            variantCount = 0;
            return QString();
        }
        trackTexts.append(dataIdText(track.id) + QLatin1Char('/') + QString::number(count));
        variantCount += count;
    }
    const Database* genome = session->database();
    const QFileInfo genomeFile(genome == nullptr || genome->dbi() == nullptr ? QString() : genome->dbi()->getDbiId());
    return QStringLiteral("tracks %1; genome %2/%3")
        .arg(trackTexts.join(QLatin1Char(',')))
        .arg(genomeFile.size())
        .arg(genomeFile.lastModified().toMSecsSinceEpoch());
}

// The tracks are read only when the note matches up to them: a filter due
// anyway costs no reads. Results noted with the former parameters answer
// the same question and stay as they are: showing a session writes nothing,
// and the next computation of the filter notes the stable words.
bool VariationFilterController::storesResultsFor(const VariationFilter* filter, const QString& inputs) const {
    GixOpStatusImpl readStatus;
    const QString stored = session->dbi()->getProperty(
        QLatin1String(kResultsPropertyPrefix) + filter->getFilterName(), QString(), readStatus);
    if (readStatus.hasError()) {
        return false;
    }
    QString note = resultsNote(filter, filter->getParameters(), inputs);
    if (!stored.startsWith(note)) {
        note = resultsNote(filter, filter->getFormerParameters(), inputs);
    }
    if (!stored.startsWith(note)) {
        return false;
    }
    const QString results = describeResults(filter->getFilterName(), readStatus);
    return !readStatus.hasError() && stored.size() == note.size() + results.size() && stored.endsWith(results);
}

// Another program that computes the filter anew (an earlier Morv, which
// knows no note) replaces the tracks and leaves the note: its tracks have
// other ids, and their counts answer other parameters.
QString VariationFilterController::describeResults(const QString& filterName, GixOpStatus& os) const {
    const QList<GixVariantTrack> results =
        FilterTableUtils::getTracksByFilterName(filterName, filterTableDbi, variantDbi, os);
    QStringList trackTexts;
    for (const GixVariantTrack& track : results) {
        const qint64 count = variantDbi->countVariants(track.id, os);
        if (os.isCanceledOrFailed()) {
            return QString();
        }
        trackTexts.append(QString::number(dbIdOf(track.id)) + QLatin1Char('/') + QString::number(count));
    }
    return QStringLiteral("; rows %1").arg(trackTexts.join(QLatin1Char(',')));
}

QString VariationFilterController::getColumnName(int column) const {
    if (column < 0 || column >= kColumnCount) {
        return QString();
    }
    return QLatin1String(kColumnNames[column]);
}

QString VariationFilterController::getData(int row, int column) {
    RECOVERY_CHECK(row >= 0 && row < rowCount, QStringLiteral("Row index is invalid!"), QString());
    if (column < 0 || column >= kColumnCount) {
        return QString();
    }
    const GixVariant variant = getVariant(row);
    switch (column) {
    case 0:
        return variant.publicId;
    case 1:
        return QString::number(variant.startPos);
    case 2:
        return alleleText(variant.refData);
    default:
        return alleleText(variant.obsData);
    }
}

GixVariant VariationFilterController::getVariant(int row) {
    GixOpStatusImpl os;
    const GixVariant variant = getVariant(row, os);
    if (os.hasError()) {
        coreLog.error(tr("Cannot read row %1 of the SNP filter: %2").arg(row).arg(os.getError()));
    }
    return variant;
}

GixVariant VariationFilterController::getVariant(int row, GixOpStatus& os) {
    if (row < 0 || row >= rowCount) {
        return GixVariant();
    }
    auto cached = cache.constFind(row);
    if (cached != cache.constEnd()) {
        return cached->variant;
    }
    updateCache(row, lastMissRow < row, os);
    lastMissRow = row;
    return cache.value(row).variant;
}

GixVariantTrack VariationFilterController::getTrack(int row) {
    const int index = row < 0 || row >= rowCount ? -1 : trackIndexOfRow(row);
    return index < 0 ? GixVariantTrack() : tracks.at(index).track;
}

QString VariationFilterController::getChromosomeName(int row) {
    const int index = row < 0 || row >= rowCount ? -1 : trackIndexOfRow(row);
    return index < 0 ? QString() : tracks.at(index).chromosome;
}

int VariationFilterController::trackIndexOfRow(int row) {
    if (sortedView == 0) {
        return trackIndexOf(row);
    }
    if (!cache.contains(row)) {
        getVariant(row);
    }
    return cache.value(row).trackIndex;
}

// The sizes that the progress counts against come from a status of their
// own: a failed count makes the progress coarse, not the computation fail.
void VariationFilterController::startComputation(const QList<GixVariantTrack>& initialTracks, int filterCount) {
    computation = std::make_unique<Computation>();
    computation->sessionConnection = session->getConnection();
    const Database* genome = session->database();
    if (genome != nullptr) {
        computation->genomeConnection = genome->getConnection();
    }
    computation->nextReport = kProgressInterval;
    // Counting costs a pass over the track index: only for someone to tell.
    if (!progressHook) {
        return;
    }
    GixOpStatusImpl countStatus;
    for (const GixVariantTrack& track : initialTracks) {
        computation->variantsToFilter += std::max<qint64>(0, variantDbi->countVariants(track.id, countStatus));
    }
    computation->variantsToFilter *= filterCount;
    progressHook(0);
}

bool VariationFilterController::finishComputation() {
    const bool stopped = computation->stopRequested;
    if (stopped) {
        variantDbi = nullptr;
        filterTableDbi = nullptr;
    }
    // Releases the databases last, once nothing points into them.
    computation.reset();
    return stopped;
}

bool VariationFilterController::variantFiltered() {
    computation->variantsFiltered++;
    if (computation->variantsFiltered < computation->nextReport) {
        return false;
    }
    computation->nextReport = computation->variantsFiltered + kProgressInterval;
    if (progressHook) {
        const qint64 total = std::max(computation->variantsToFilter, computation->variantsFiltered);
        progressHook(int(computation->variantsFiltered * 100 / total));
    }
    return computation->stopRequested;
}

// The earlier tracks go and the new ones come in one transaction, so that a
// failure, or a stop, leaves the earlier results whole.
void VariationFilterController::applyFilter(VariationFilter* filter, const QList<GixVariantTrack>& initialTracks,
                                            const QString& note, GixOpStatus& os) {
    if (!storesResults(filter)) {
        return;
    }
    const QString filterName = filter->getFilterName();
    GixDbi* sessionDbi = computation->sessionConnection.dbi;
    std::unique_ptr<GixDbiTransaction> transaction = sessionDbi->startTransaction(os);
    FilterTableUtils::removeFilteredTracks(filterName, filterTableDbi, variantDbi, os);
    for (const GixVariantTrack& initialTrack : initialTracks) {
        if (os.isCanceledOrFailed() || computation->stopRequested) {
            break;
        }
        GixDbi* genomeDbi = computation->genomeConnection.dbi;
        filter->setGenomeScope(genomeDbi == nullptr ? nullptr : genomeDbi->getFeatureDbi(), initialTrack.sequence);
        filterTrack(filter, initialTrack, os);
    }
    filter->setGenomeScope(nullptr, GixDataId());
    if (computation->stopRequested && !os.isCanceledOrFailed()) {
        os.setCanceled(true);
    }
    const QString results = describeResults(filterName, os);
    if (!os.isCanceledOrFailed()) {
        sessionDbi->setProperty(QLatin1String(kResultsPropertyPrefix) + filterName, note + results, os);
        sessionDbi->setProperty(QLatin1String(kParametersPropertyPrefix) + filterName,
                                encodeParameters(filter->getParameters()), os);
    }
    // The commit may fail too.
    transaction.reset();
    if (computation->stopRequested) {
        return;
    }
    if (os.isCanceledOrFailed()) {
        unanswered.insert(filterName);
    } else {
        unanswered.remove(filterName);
    }
}

// An imported track none of whose variants passes gets no derived track
// and no row.
void VariationFilterController::filterTrack(VariationFilter* filter, const GixVariantTrack& initialTrack,
                                            GixOpStatus& os) {
    std::unique_ptr<GixDbiIterator<GixVariant>> variants =
        variantDbi->getVariants(initialTrack.id, GixRegion::whole(), os);
    if (variants == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    DerivedTrackWriter writer(initialTrack, filter->getFilterName().toLatin1(), variantDbi, filterTableDbi);
    while (variants->hasNext()) {
        const GixVariant variant = variants->next();
        if (os.isCanceledOrFailed()) {
            return;
        }
        const bool passes = filter->checkVariant(variant, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        if (passes) {
            writer.add(variant, os);
            if (os.isCanceledOrFailed()) {
                return;
            }
        }
        if (variantFiltered()) {
            return;
        }
    }
    // The iterator reports a failed step only on the status.
    if (os.isCanceledOrFailed()) {
        return;
    }
    writer.flush(os);
}

// Without a session there is nothing to read and the view is empty.
void VariationFilterController::refresh(GixOpStatus& os) {
    clearRows();
    if (session == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    RECOVERY_CHECK(currentFilter != nullptr, QStringLiteral("Filter is not set"), );
    if (!hasCurrentResults()) {
        return;
    }
    const QList<GixVariantTrack> found =
        FilterTableUtils::getTracksByFilterName(currentFilter->getFilterName(), filterTableDbi, variantDbi, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    qint64 rows = 0;
    for (const GixVariantTrack& track : found) {
        const qint64 count = variantDbi->countVariants(track.id, os);
        if (os.isCanceledOrFailed()) {
            clearRows();
            return;
        }
        // Row numbers are ints, as the table model's are.
        const qint64 shown = std::min<qint64>(count, std::numeric_limits<int>::max() - rows);
        tracks.append(TrackRows{track, chromosomeName(track), int(rows), int(shown)});
        rows += shown;
    }
    rowCount = int(rows);
    if (sortKey.has_value() && rowCount > 0) {
        buildSortedView(os);
        if (os.isCanceledOrFailed()) {
            clearRows();
            return;
        }
    }
    loadRows(0, std::min(kWindowSize, rowCount), os);
    lastMissRow = 0;
}

// Tracks rank by their chromosomes' names, so that "Chromosome" sorts as
// a reader orders chromosomes; positions sort on each chromosome in the
// genome's order.
void VariationFilterController::buildSortedView(GixOpStatus& os) {
    QList<GixVariantTrack> viewTracks;
    QStringList chromosomes;
    for (int index = 0; index < tracks.size(); index++) {
        viewTracks.append(tracks.at(index).track);
        chromosomes.append(tracks.at(index).chromosome);
        sortedTrackIndexes.insert(tracks.at(index).track.id, index);
    }
    QStringList genomeOrder;
    const Database* genome = session->database();
    for (const Database::Chromosome& chromosome : Database::chromosomes(genome == nullptr ? nullptr : genome->dbi(), os)) {
        genomeOrder.append(chromosome.name);
    }
    sortedView = variantDbi->createSortedView(FilterTableUtils::viewTracks(viewTracks, chromosomes, *sortKey, genomeOrder),
                                              *sortKey, sortDescending, os);
}

void VariationFilterController::clearRows(bool storesAlive) {
    if (sortedView != 0 && storesAlive && variantDbi != nullptr) {
        GixOpStatusImpl dropStatus;
        variantDbi->dropSortedView(sortedView, dropStatus);
    }
    sortedView = 0;
    sortedTrackIndexes.clear();
    tracks.clear();
    rowCount = 0;
    cache.clear();
    insertionList.clear();
    lastMissRow = 0;
}

void VariationFilterController::updateCache(int row, bool forward, GixOpStatus& os) {
    RECOVERY_CHECK(variantDbi != nullptr, QStringLiteral("Variant DBI is NULL!"), );
    coreLog.trace(QStringLiteral("Updating cache of SNP filter for row = %1").arg(row));
    int first = forward ? row : row - (kWindowSize - 1);
    int count = kWindowSize;
    if (first < 0) {
        count = row + 1;
        first = 0;
    }
    count = std::min(count, rowCount - first);
    if (cache.size() + count > kCacheCapacity) {
        evictCache(kEvictionCount);
    }
    loadRows(first, count, os);
}

// The rows may span several tracks: each track's share is one page read.
void VariationFilterController::loadRows(int first, int count, GixOpStatus& os) {
    if (count <= 0) {
        return;
    }
    if (sortedView != 0) {
        const QList<GixTrackVariant> page = variantDbi->getSortedViewRows(sortedView, first, count, os);
        for (int i = 0; i < page.size(); i++) {
            insertionList.append(first + i);
            cache.insert(first + i, CachedRow{page.at(i).variant, sortedTrackIndexes.value(page.at(i).track, -1)});
        }
        return;
    }
    const int end = first + count;
    int row = first;
    for (int index = std::max(0, trackIndexOf(first)); index < tracks.size() && row < end; index++) {
        const TrackRows& rows = tracks.at(index);
        const int offset = row - rows.firstRow;
        const int pageSize = std::min(end - row, rows.rowCount - offset);
        if (pageSize <= 0) {
            continue;
        }
        std::unique_ptr<GixDbiIterator<GixVariant>> page =
            variantDbi->getVariants(rows.track.id, offset, pageSize, os);
        if (page == nullptr || os.isCanceledOrFailed()) {
            return;
        }
        for (int i = 0; i < pageSize && page->hasNext(); i++) {
            const GixVariant variant = page->next();
            if (os.isCanceledOrFailed()) {
                return;
            }
            insertionList.append(row + i);
            cache.insert(row + i, CachedRow{variant, index});
        }
        if (os.isCanceledOrFailed()) {
            return;
        }
        row += pageSize;
    }
}

void VariationFilterController::evictCache(int count) {
    for (int i = 0; i < count && !insertionList.isEmpty(); i++) {
        cache.remove(insertionList.takeFirst());
    }
}

int VariationFilterController::trackIndexOf(int row) const {
    auto after = std::upper_bound(tracks.cbegin(), tracks.cend(), row,
                                  [](int value, const TrackRows& rows) { return value < rows.firstRow; });
    return int(after - tracks.cbegin()) - 1;
}

// A name that cannot be read leaves the rows without it; it does not fail
// the view.
QString VariationFilterController::chromosomeName(const GixVariantTrack& track) const {
    const Database* genome = session->database();
    return genome == nullptr ? QString() : genome->sequenceName(track.sequence);
}

int VariationFilterController::rowOf(int trackIndex, qint64 offset, GixOpStatus& os) {
    const TrackRows& rows = tracks.at(trackIndex);
    if (sortedView == 0) {
        return offset < rows.rowCount ? int(rows.firstRow + offset) : -1;
    }
    const qint64 row = variantDbi->getSortedViewRow(sortedView, rows.track.id, offset, os);
    return row < 0 || row >= rowCount ? -1 : int(row);
}

// A session that cannot be written is still searched, track by track.
void VariationFilterController::indexForSearches(const QList<GixVariantTrack>& viewTracks) {
    for (const GixVariantTrack& track : viewTracks) {
        GixOpStatusImpl indexStatus;
        if (!variantDbi->hasSearchIndexes(track.id, indexStatus) && !indexStatus.hasError()) {
            variantDbi->createSearchIndexes(track.id, indexStatus);
        }
        if (indexStatus.hasError()) {
            coreLog.error(tr("Cannot index %1 for searches: %2").arg(session->dbi()->getDbiId(), indexStatus.getError()));
            return;
        }
    }
}

VariationFilterController::SearchResult VariationFilterController::search(const QString& text, GixOpStatus& os) {
    SearchResult result;
    const QString query = text.trimmed();
    if (session == nullptr || query.isEmpty() || isComputing() || os.isCanceledOrFailed()) {
        return result;
    }
    // A filter's tracks get theirs at the first search of its view: no
    // computation of its results pays for them.
    QList<GixVariantTrack> viewTracks;
    for (const TrackRows& rows : std::as_const(tracks)) {
        viewTracks.append(rows.track);
    }
    indexForSearches(viewTracks);
    // Digits with thousands separators, after a chromosome the view has.
    static const QRegularExpression positionPattern(QStringLiteral("^(?:(.+):)?([0-9][0-9,]*)$"));
    const QRegularExpressionMatch position = positionPattern.match(query);
    if (position.hasMatch()) {
        // "21" finds chr21, as an import matches it.
        QStringList viewChromosomes;
        for (const TrackRows& rows : std::as_const(tracks)) {
            viewChromosomes.append(rows.chromosome);
        }
        const QString typed = position.captured(1);
        const QString chromosome =
            typed.isEmpty() ? QString() : ChromosomeNameResolver::nameAmong(typed, viewChromosomes, Qt::CaseInsensitive);
        const bool known = typed.isEmpty() || !chromosome.isEmpty();
        bool isNumber = false;
        const qint64 value = position.captured(2).remove(QLatin1Char(',')).toLongLong(&isNumber);
        if (known && isNumber) {
            searchPosition(chromosome, value, result, os);
            return result;
        }
    }
    searchPublicId(query, result, os);
    if (result.kind == SearchResult::Kind::NotFound && !os.isCanceledOrFailed()) {
        searchGene(query, result, os);
    }
    return result;
}

void VariationFilterController::searchPosition(const QString& chromosome, qint64 position, SearchResult& result,
                                               GixOpStatus& os) {
    for (int index = 0; index < tracks.size() && result.rows.size() < kSearchLimit; index++) {
        const TrackRows& rows = tracks.at(index);
        if (!chromosome.isEmpty() && rows.chromosome.compare(chromosome, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QList<GixVariantHit> first = variantDbi->findVariantsInRange(
            rows.track.id, position, std::numeric_limits<qint64>::max(), 1, os);
        if (first.isEmpty()) {
            continue;
        }
        const qint64 start = first.first().startPos;
        addHits(index,
                variantDbi->findVariantsInRange(rows.track.id, start, start, kSearchLimit - int(result.rows.size()), os),
                result, os);
    }
    finishSearch(result.rows.isEmpty() ? SearchResult::Kind::NotFound : SearchResult::Kind::Position, result, os);
}

void VariationFilterController::addHits(int trackIndex, const QList<GixVariantHit>& hits, SearchResult& result,
                                        GixOpStatus& os) {
    for (const GixVariantHit& hit : hits) {
        const int row = rowOf(trackIndex, hit.offset, os);
        if (row >= 0) {
            result.rows.append(row);
        }
    }
}

// The rows in the view's order; nothing on an error.
void VariationFilterController::finishSearch(SearchResult::Kind kind, SearchResult& result, GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        result = SearchResult();
        return;
    }
    result.kind = kind;
    std::sort(result.rows.begin(), result.rows.end());
    result.truncated = result.rows.size() >= kSearchLimit;
}

void VariationFilterController::searchPublicId(const QString& publicId, SearchResult& result, GixOpStatus& os) {
    for (int index = 0; index < tracks.size() && result.rows.size() < kSearchLimit; index++) {
        addHits(index,
                variantDbi->findVariantsById(tracks.at(index).track.id, publicId,
                                             kSearchLimit - int(result.rows.size()), os),
                result, os);
    }
    finishSearch(result.rows.isEmpty() ? SearchResult::Kind::NotFound : SearchResult::Kind::PublicId, result, os);
}

// Transcripts of a gene share its name: the gene spans them all, on the
// chromosome of the first found that the view has.
void VariationFilterController::searchGene(const QString& name, SearchResult& result, GixOpStatus& os) {
    const Database* genome = session->database();
    GixFeatureDbi* featureDbi =
        genome == nullptr || genome->dbi() == nullptr ? nullptr : genome->dbi()->getFeatureDbi();
    if (featureDbi == nullptr) {
        return;
    }
    QList<GixFeature> genes;
    for (const char* key : {GeneRecordKeys::kNote, GeneRecordKeys::kName}) {
        GixFeatureQuery query;
        query.topLevelOnly = true;
        query.keyName = QLatin1String(key);
        query.keyValue = name;
        query.keyValueCompareOp = GixComparisonOp::Equal;
        std::unique_ptr<GixDbiIterator<GixFeature>> found = featureDbi->getFeatures(query, os);
        while (found != nullptr && found->hasNext() && !os.isCanceledOrFailed()) {
            genes.append(found->next());
        }
        if (os.isCanceledOrFailed()) {
            return;
        }
        if (!genes.isEmpty()) {
            break;
        }
    }
    if (genes.isEmpty()) {
        return;
    }
    GixDataId sequence;
    for (const GixFeature& gene : std::as_const(genes)) {
        for (const TrackRows& rows : std::as_const(tracks)) {
            if (sequence.isEmpty() && rows.track.sequence == gene.sequenceId) {
                sequence = gene.sequenceId;
            }
        }
    }
    result.kind = SearchResult::Kind::Gene;
    result.geneName = name;
    if (sequence.isEmpty()) {
        // The gene is known; the view has no SNP on its chromosome.
        const GixFeature& gene = genes.first();
        result.chromosome = genome->sequenceName(gene.sequenceId);
        result.firstPosition = gene.location.region.start;
        result.lastPosition = gene.location.region.endPos() - 1;
        return;
    }
    bool spanned = false;
    for (const GixFeature& gene : std::as_const(genes)) {
        if (gene.sequenceId != sequence || gene.location.region.length <= 0) {
            continue;
        }
        const qint64 first = gene.location.region.start;
        const qint64 last = gene.location.region.endPos() - 1;
        result.firstPosition = spanned ? std::min(result.firstPosition, first) : first;
        result.lastPosition = spanned ? std::max(result.lastPosition, last) : last;
        spanned = true;
    }
    // Each SNP file has a track of its own on the chromosome.
    for (int index = 0; index < tracks.size() && result.rows.size() < kSearchLimit; index++) {
        const TrackRows& rows = tracks.at(index);
        if (rows.track.sequence != sequence) {
            continue;
        }
        result.chromosome = rows.chromosome;
        addHits(index,
                variantDbi->findVariantsInRange(rows.track.id, result.firstPosition, result.lastPosition,
                                                kSearchLimit - int(result.rows.size()), os),
                result, os);
    }
    finishSearch(SearchResult::Kind::Gene, result, os);
}

} // namespace Gix
