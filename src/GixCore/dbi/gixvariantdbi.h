#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiiterator.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class GixOpStatus;

// What a sorted view of variants orders by.
enum class GixVariantSortKey : int {
    PublicId,
    // The rank given with each track, then the start position: a position
    // is a place on one chromosome.
    StartPos,
    // The rank given with each track of the view.
    TrackRank,
    RefData,
    ObsData,
};

// One track of a sorted view, with the rank that GixVariantSortKey::TrackRank
// and GixVariantSortKey::StartPos order by.
struct GixVariantViewTrack {
    GixDataId track;
    int rank = 0;
};

// A variant of a sorted view, with the track it belongs to.
struct GixTrackVariant {
    GixDataId track;
    GixVariant variant;
};

// A variant found by a search: its place in its track's insertion order,
// counted from 0, and its start position.
struct GixVariantHit {
    qint64 offset = 0;
    qint64 startPos = 0;
};

// Storage of variant tracks and their variants. A track is an object that
// names the sequence its variants lie on; variants are rows of their track,
// always read back in the order they were added.
//
// Iterators report their errors on the status they were made with, which
// must outlive them. Operations handed a failed status do nothing.
class GixVariantDbi : public GixChildDbi {
public:
    explicit GixVariantDbi(GixDbi* rootDbi);
    ~GixVariantDbi() override;

    // Every track with its id and sequence only: name and version are not
    // read.
    virtual std::unique_ptr<GixDbiIterator<GixVariantTrack>> getVariantTracks(GixOpStatus& status) = 0;
    // The track with its object fields; an id of another type is "Illegal
    // data type: <type>, expected 5".
    virtual GixVariantTrack getVariantTrack(const GixDataId& id, GixOpStatus& status) = 0;

    // Stores a new track in `folder` (empty: in none) with every variant that
    // `variants` yields, in one transaction, and fills its id, database id
    // and version. A track without a sequence is refused before anything is
    // written. A cancel between variants commits those stored so far.
    virtual void createVariantTrack(GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                                    const QString& folder, GixOpStatus& status) = 0;
    // Appends the variants to a stored track, in one transaction.
    virtual void addVariantsToTrack(const GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                                    GixOpStatus& status) = 0;
    // Stores track.sequence as the track's sequence.
    virtual void updateVariantTrack(const GixVariantTrack& track, GixOpStatus& status) = 0;

    // The variants whose start position lies in `region`; the whole region
    // selects them all.
    virtual std::unique_ptr<GixDbiIterator<GixVariant>> getVariants(const GixDataId& trackId, const GixRegion& region,
                                                                    GixOpStatus& status) = 0;
    // At most `count` variants, skipping the first `offset`.
    virtual std::unique_ptr<GixDbiIterator<GixVariant>> getVariants(const GixDataId& trackId, qint64 offset,
                                                                    qint64 count, GixOpStatus& status) = 0;
    // -1 on error.
    virtual qint64 countVariants(const GixDataId& trackId, GixOpStatus& status) = 0;
    // Removes the track's variants and its track row; its object stays,
    // which object removal takes away.
    virtual void removeTrack(const GixDataId& trackId, GixOpStatus& status) = 0;

    // The indexes of one track that the searches below need to answer at
    // once on big tracks; without them they answer as well, by reading the
    // whole track. A track's variants are written before its indexes are
    // built, so that no write of a filter's results pays for them; later
    // appends keep them up to date, and the track's removal drops them.
    virtual bool hasSearchIndexes(const GixDataId& trackId, GixOpStatus& status) = 0;
    // Does nothing when they are there.
    virtual void createSearchIndexes(const GixDataId& trackId, GixOpStatus& status) = 0;
    // The track's variants whose public id is `publicId`, in insertion
    // order, at most `limit`.
    virtual QList<GixVariantHit> findVariantsById(const GixDataId& trackId, const QString& publicId, int limit,
                                                  GixOpStatus& status) = 0;
    // The track's variants starting at `first` ... `last`, both included,
    // by start position then insertion order, at most `limit`.
    virtual QList<GixVariantHit> findVariantsInRange(const GixDataId& trackId, qint64 first, qint64 last, int limit,
                                                     GixOpStatus& status) = 0;

    // A view of every variant of `tracks` sorted by `key`, ties in the order
    // of `tracks` and then in insertion order, the whole order reversed when
    // `descending`. It lives in the connection's temporary storage, never in
    // the database, and is read in pages until dropped. Returns its id, 0 on
    // error.
    virtual int createSortedView(const QList<GixVariantViewTrack>& tracks, GixVariantSortKey key, bool descending,
                                 GixOpStatus& status) = 0;
    // A view of every variant of `tracks` in the order given: `order` holds
    // each row of the tracks once, numbered as the tracks list them, each
    // in insertion order, from 0 (the numbers of an unsorted view). For
    // orders the store cannot sort by, which its callers computed. Returns
    // its id, 0 on error (an order of another length than the rows).
    virtual int createOrderedView(const QList<GixVariantViewTrack>& tracks, const QList<qint64>& order,
                                  GixOpStatus& status) = 0;
    // At most `count` rows of the view, from row `offset` on.
    virtual QList<GixTrackVariant> getSortedViewRows(int view, qint64 offset, qint64 count,
                                                     GixOpStatus& status) = 0;
    // The view's row of the track's variant at `offset` in insertion order;
    // -1 when the view lacks it.
    virtual qint64 getSortedViewRow(int view, const GixDataId& trackId, qint64 offset, GixOpStatus& status) = 0;
    // An unknown id is no error.
    virtual void dropSortedView(int view, GixOpStatus& status) = 0;
    // As dropSortedView(), but the view's storage goes only at the next
    // dropReleasedSortedViews(), createSortedView() or dropSortedView(), or
    // with the connection: for a thread that must not spend the time a large
    // view's drop takes (the GUI thread).
    virtual void releaseSortedView(int view) = 0;
    virtual void dropReleasedSortedViews(GixOpStatus& status) = 0;
};

} // namespace Gix
