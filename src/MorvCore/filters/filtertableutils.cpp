/*
 * Looks up the variant tracks that the filter table lists under a name, removes them, and ranks
 * tracks for sorted views. Lookup and removal both check the stores, read the whole table into
 * memory and then pick the rows whose filter bytes equal the name. Removal then deletes the row
 * and the track's object, in that order. The ranking functions work on names alone and touch no
 * storage.
 */
#include "MorvCore/filters/filtertableutils.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <numeric>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/allvariantsfilter.h"

namespace Gix {

namespace {

// The variant store is tested first, so when both are null that is the one reported.
bool hasStores(FilterTableDbi* filterTableDbi, GixVariantDbi* variantDbi) {
    RECOVERY_CHECK(variantDbi != nullptr, QStringLiteral("Variant DBI is NULL"), false);
    RECOVERY_CHECK(filterTableDbi != nullptr, QStringLiteral("Filter TableDBI is NULL"), false);
    return true;
}

// Every row, in table order; empty on error.
QList<FilteredVariantTrack> readRows(FilterTableDbi* filterTableDbi, GixOpStatus& os) {
    // Rows are copied out and the iterator is gone on return, so callers can delete rows without a
    // read of the same table still open.
    QList<FilteredVariantTrack> rows;
    std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> iterator = filterTableDbi->getFilteredTracks(os);
    if (iterator == nullptr || os.isCanceledOrFailed()) {
        return rows;
    }
    while (iterator->hasNext()) {
        rows.append(iterator->next());
    }
    // A failed step shows only on the status; the rows read until then are dropped rather than
    // passed off as the whole table.
    return os.isCanceledOrFailed() ? QList<FilteredVariantTrack>() : rows;
}

// A track listed twice under the name comes back twice. One track that cannot be read empties the
// whole list.
QList<GixVariantTrack> readTracks(const QByteArray& filter, FilterTableDbi* filterTableDbi, GixVariantDbi* variantDbi,
                                  GixOpStatus& os) {
    QList<GixVariantTrack> tracks;
    for (const FilteredVariantTrack& row : readRows(filterTableDbi, os)) {
        if (row.filter != filter) {
            continue;
        }
        tracks.append(variantDbi->getVariantTrack(row.track, os));
        if (os.isCanceledOrFailed()) {
            return QList<GixVariantTrack>();
        }
    }
    return tracks;
}

// Object removal takes the track's variants, its track row and its object
// row together; removing only the variants and the track row would leave an
// object behind on every recomputation.
void removeTrack(const GixDataId& trackId, GixVariantDbi* variantDbi, GixOpStatus& os) {
    GixObjectDbi* objectDbi = variantDbi->getRootDbi()->getObjectDbi();
    RECOVERY_CHECK_EXT(objectDbi != nullptr, QStringLiteral("Object DBI is NULL"),
                       os.setError(QStringLiteral("Object DBI is NULL")), );
    // Removing an object that is not there is an error; a listed track that
    // is already gone is no reason to fail.
    GixOpStatusImpl probe;
    // The probe has a status of its own, so a failed lookup does not mark the caller's `os` as
    // failed.
    objectDbi->getObjectVersion(trackId, probe);
    if (probe.hasError()) {
        return;
    }
    objectDbi->removeObject(trackId, os);
}

} // namespace

namespace FilterTableUtils {

void removeFilteredTracks(const QString& filterName, FilterTableDbi* filterTableDbi, GixVariantDbi* variantDbi,
                          GixOpStatus& os) {
    if (!hasStores(filterTableDbi, variantDbi)) {
        return;
    }
    const QByteArray filter = filterName.toLatin1();
    // A track named by several matching rows is handled at the first of them; later ones are
    // skipped.
    QSet<GixDataId> removed;
    for (const FilteredVariantTrack& row : readRows(filterTableDbi, os)) {
        if (row.filter != filter || removed.contains(row.track)) {
            continue;
        }
        removed.insert(row.track);
        filterTableDbi->removeFilteredTrack(row, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        removeTrack(row.track, variantDbi, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
    }
}

QList<GixVariantTrack> getInitialTracks(FilterTableDbi* filterTableDbi, GixVariantDbi* variantDbi, GixOpStatus& os) {
    if (!hasStores(filterTableDbi, variantDbi)) {
        return QList<GixVariantTrack>();
    }
    return readTracks(FilteredVariantTrack::initialTrackFilter(), filterTableDbi, variantDbi, os);
}

QList<GixVariantTrack> getTracksByFilterName(const QString& filterName, FilterTableDbi* filterTableDbi,
                                             GixVariantDbi* variantDbi, GixOpStatus& os) {
    // Answered before the store check below, since getInitialTracks makes the same check itself.
    if (filterName == QLatin1String(AllVariantsFilter::kFilterName)) {
        return getInitialTracks(filterTableDbi, variantDbi, os);
    }
    if (!hasStores(filterTableDbi, variantDbi)) {
        return QList<GixVariantTrack>();
    }
    return readTracks(filterName.toLatin1(), filterTableDbi, variantDbi, os);
}

// Runs of digits compare as numbers, leading zeros aside.
bool chromosomeNameLess(const QString& left, const QString& right) {
    // The two positions move separately, because equal numbers can differ in length, as in "chr02"
    // and "chr2".
    qsizetype i = 0;
    qsizetype j = 0;
    // Returns the digits after any leading zeros and leaves `at` behind the run: "007" gives "7",
    // and "0" gives an empty run, which sorts below every other number.
    const auto digitRun = [](const QString& text, qsizetype& at) {
        while (at < text.size() && text.at(at) == QLatin1Char('0')) {
            at++;
        }
        const qsizetype start = at;
        while (at < text.size() && text.at(at).isDigit()) {
            at++;
        }
        return QStringView(text).mid(start, at - start);
    };
    while (i < left.size() && j < right.size()) {
        if (left.at(i).isDigit() && right.at(j).isDigit()) {
            const QStringView leftRun = digitRun(left, i);
            const QStringView rightRun = digitRun(right, j);
            // Without leading zeros the longer run is the larger number: "2" has one digit and
            // "10" two, so "chr2" comes first. Nothing is converted to an integer, so long runs
            // cannot overflow.
            if (leftRun.size() != rightRun.size()) {
                return leftRun.size() < rightRun.size();
            }
            // At equal length, text order is number order: "21" before "22".
            const int order = leftRun.compare(rightRun);
            if (order != 0) {
                return order < 0;
            }
            // digitRun has already moved both positions past their runs; stepping again would skip
            // a character.
            continue;
        }
        // A digit against a letter is also decided here, so "chr2" comes before "chrX".
        const int order = QString::compare(left.at(i), right.at(j), Qt::CaseInsensitive);
        if (order != 0) {
            return order < 0;
        }
        i++;
        j++;
    }
    // The name that ends first is less: "chr1" before "chr1_alt". When both end together the
    // result is false, as a sort needs for equal names; "chr1" and "CHR01" are such a pair.
    return left.size() - i < right.size() - j;
}

// A chromosome the genome lacks comes after all it has.
QList<GixVariantViewTrack> viewTracks(const QList<GixVariantTrack>& tracks, const QStringList& chromosomes,
                                      GixVariantSortKey key, const QStringList& genomeOrder) {
    if (key == GixVariantSortKey::StartPos) {
        QList<GixVariantViewTrack> result;
        for (qsizetype index = 0; index < tracks.size(); index++) {
            // With a genome order of chr1, chr2, chr3, a track on chr2 gets rank 1 and one on an
            // unlisted chromosome gets 3, the size of the list.
            const qsizetype place = genomeOrder.indexOf(chromosomes.value(index));
            result.append(GixVariantViewTrack{tracks.at(index).id, int(place < 0 ? genomeOrder.size() : place)});
        }
        return result;
    }
    // Indexes are sorted instead of tracks, so that each rank can be written back at its track's
    // own place.
    QList<int> byName(tracks.size());
    std::iota(byName.begin(), byName.end(), 0);
    // Stable, so tracks with equal names are ranked in the order they were given.
    std::stable_sort(byName.begin(), byName.end(), [&chromosomes](int left, int right) {
        return chromosomeNameLess(chromosomes.value(left), chromosomes.value(right));
    });
    QList<GixVariantViewTrack> result(tracks.size());
    // For chromosomes chr10, chr2 the sorted indexes are 1, 0: the track at 1 gets rank 0 and the
    // track at 0 gets rank 1. Each track has a rank of its own here, even when names are equal.
    for (int rank = 0; rank < byName.size(); rank++) {
        result[byName.at(rank)] = GixVariantViewTrack{tracks.at(byName.at(rank)).id, rank};
    }
    return result;
}

} // namespace FilterTableUtils

} // namespace Gix
