#pragma once

#include <memory>

#include <QString>

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiiterator.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class GixOpStatus;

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
};

} // namespace Gix
