#include "MorvCore/filters/filterrunner.h"

#include <QList>

#include <algorithm>
#include <memory>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/session/sessionfilterstate.h"

namespace Gix {

FilterRunSink::~FilterRunSink() = default;

void FilterRunSink::beginTrack(const GixVariantTrack&, const QString&, GixOpStatus&) {
}

void FilterRunSink::endTrack(GixOpStatus&) {
}

namespace {

// Passing variants are written in batches of this size, one storage call
// each.
constexpr int kBatchSize = 800;

// The share of the run done, told to the status every kProgressInterval
// variants.
class RunProgress {
public:
    RunProgress(qint64 variantsToFilter, GixOpStatus& os) : variantsToFilter(variantsToFilter), os(os) {
        os.setProgress(0);
    }

    void variantFiltered() {
        variantsFiltered++;
        if (variantsFiltered % FilterRunner::kProgressInterval != 0) {
            return;
        }
        const qint64 total = std::max(variantsToFilter, variantsFiltered);
        os.setProgress(int(variantsFiltered * 100 / total));
    }

private:
    qint64 variantsToFilter;
    qint64 variantsFiltered = 0;
    GixOpStatus& os;
};


// Counting costs a pass over each track's index, not over its variants; a
// failed count makes the progress coarse, not the run fail.
qint64 countVariants(GixVariantDbi* variantDbi, const QList<GixVariantTrack>& tracks) {
    qint64 total = 0;
    GixOpStatusImpl countStatus;
    for (const GixVariantTrack& track : tracks) {
        total += std::max<qint64>(0, variantDbi->countVariants(track.id, countStatus));
    }
    return total;
}

// True when the track was filtered to its end.
bool runTrack(VariationFilter& filter, GixVariantDbi* variantDbi, const GixVariantTrack& track, FilterRunSink& sink,
              RunProgress& progress, GixOpStatus& os) {
    std::unique_ptr<GixDbiIterator<GixVariant>> variants = variantDbi->getVariants(track.id, GixRegion::whole(), os);
    if (variants == nullptr || os.isCanceledOrFailed()) {
        return false;
    }
    while (variants->hasNext()) {
        const GixVariant variant = variants->next();
        if (os.isCanceledOrFailed()) {
            return false;
        }
        const bool passes = filter.checkVariant(variant, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        if (passes) {
            sink.add(variant, os);
            if (os.isCanceledOrFailed()) {
                return false;
            }
        }
        progress.variantFiltered();
    }
    // The iterator reports a failed step only on the status.
    return !os.isCanceledOrFailed();
}

// The passing variants of each imported track on their way into a derived
// track of its own: the first batch creates the track, later batches are
// appended to it. The tracks are not listed: that is for the end of the
// run, when the earlier results go. An imported track none of whose
// variants passes gets no derived track.
class DerivedTrackSink : public FilterRunSink {
public:
    explicit DerivedTrackSink(GixVariantDbi* variantDbi) : variantDbi(variantDbi) {
        batch.reserve(kBatchSize);
    }

    void beginTrack(const GixVariantTrack& importedTrack, const QString&, GixOpStatus&) override {
        derivedTrack = GixVariantTrack();
        derivedTrack.sequence = importedTrack.sequence;
        created = false;
        batch.clear();
    }

    void add(const GixVariant& variant, GixOpStatus& os) override {
        batch.append(variant);
        if (batch.size() == kBatchSize) {
            flush(os);
        }
    }

    void endTrack(GixOpStatus& os) override { flush(os); }

    // In the order of their imported tracks.
    const QList<GixDataId>& getCreatedTracks() const { return createdTracks; }

private:
    void flush(GixOpStatus& os) {
        if (batch.isEmpty() || os.isCanceledOrFailed()) {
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
        createdTracks.append(derivedTrack.id);
    }

    GixVariantDbi* variantDbi;
    GixVariantTrack derivedTrack;
    bool created = false;
    QList<GixVariant> batch;
    QList<GixDataId> createdTracks;
};

// Runs the filter over `tracks`, the imported ones, of which there are
// `variantsToFilter` variants in all.
void runTracks(VariationFilter& filter, GixDbi* session, GixDbi* genome, const QList<GixVariantTrack>& tracks,
               qint64 variantsToFilter, FilterRunSink& sink, GixOpStatus& os) {
    if (tracks.isEmpty()) {
        return;
    }
    GixVariantDbi* variantDbi = session->getVariantDbi();
    RunProgress progress(variantsToFilter, os);
    GixFeatureDbi* featureDbi = genome == nullptr ? nullptr : genome->getFeatureDbi();
    for (const GixVariantTrack& track : tracks) {
        sink.beginTrack(track, Database::sequenceName(genome, track.sequence), os);
        if (os.isCanceledOrFailed()) {
            break;
        }
        filter.setGenomeScope(featureDbi, track.sequence);
        const bool finished = runTrack(filter, variantDbi, track, sink, progress, os);
        // No store outlives its database in the filter.
        filter.setGenomeScope(nullptr, GixDataId());
        if (!finished) {
            break;
        }
        sink.endTrack(os);
        if (os.isCanceledOrFailed()) {
            break;
        }
    }
    if (!os.isCanceledOrFailed()) {
        os.setProgress(100);
    }
}

} // namespace

void FilterRunner::run(VariationFilter& filter, GixDbi* session, GixDbi* genome, FilterRunSink& sink,
                       GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        return;
    }
    RECOVERY_CHECK(session != nullptr, QStringLiteral("Session is NULL"), );
    const QList<GixVariantTrack> tracks =
        FilterTableUtils::getInitialTracks(session->getFilterTableDbi(), session->getVariantDbi(), os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    runTracks(filter, session, genome, tracks, countVariants(session->getVariantDbi(), tracks), sink, os);
}

// The inputs are described inside the transaction, whose read lock keeps
// them as read until the results are noted.
void FilterRunner::computeResults(VariationFilter& filter, GixDbi* session, GixDbi* genome, GixOpStatus& os) {
    const QString filterName = filter.getFilterName();
    if (os.isCanceledOrFailed() || !SessionFilterState::storesResults(filterName)) {
        return;
    }
    RECOVERY_CHECK(session != nullptr, QStringLiteral("Session is NULL"), );
    GixVariantDbi* variantDbi = session->getVariantDbi();
    RECOVERY_CHECK(variantDbi != nullptr, QStringLiteral("Variant DBI is NULL"), );
    FilterTableDbi* filterTableDbi = session->getFilterTableDbi();
    RECOVERY_CHECK(filterTableDbi != nullptr, QStringLiteral("Filter TableDBI is NULL"), );
    const QVariantMap parameters = filter.getParameters();

    // Rolls back on an error and on a cancel alike.
    std::unique_ptr<GixDbiTransaction> transaction = session->startTransaction(os);
    // The description counts the tracks' variants: the run's progress takes
    // that count rather than counting again.
    qint64 variantCount = 0;
    const QString inputs = SessionFilterState::describeInputs(session, genome, variantCount, os);
    const QList<GixVariantTrack> tracks = FilterTableUtils::getInitialTracks(filterTableDbi, variantDbi, os);
    DerivedTrackSink sink(variantDbi);
    if (!os.isCanceledOrFailed()) {
        runTracks(filter, session, genome, tracks, variantCount, sink, os);
    }
    if (!os.isCanceledOrFailed()) {
        FilterTableUtils::removeFilteredTracks(filterName, filterTableDbi, variantDbi, os);
    }
    const QByteArray storedName = filterName.toLatin1();
    for (const GixDataId& track : sink.getCreatedTracks()) {
        if (os.isCanceledOrFailed()) {
            break;
        }
        filterTableDbi->addFilteredTrack(FilteredVariantTrack(track, storedName), os);
    }
    SessionFilterState::noteResults(session, filterName, parameters, inputs, os);
    // The commit may fail too, on `os`.
    transaction.reset();
}

} // namespace Gix
