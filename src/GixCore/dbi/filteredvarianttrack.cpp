/*
 * Builds filter rows; one made without arguments has the initial filter but no track, so a track
 * must be assigned before the row can be stored.
 */
#include "GixCore/dbi/filteredvarianttrack.h"

namespace Gix {

FilteredVariantTrack::FilteredVariantTrack()
    : filter(initialTrackFilter()) {
}

FilteredVariantTrack::FilteredVariantTrack(const GixDataId& track, const QByteArray& filter)
    : track(track), filter(filter) {
}

FilteredVariantTrack::~FilteredVariantTrack() = default;

QByteArray FilteredVariantTrack::initialTrackFilter() {
    return QByteArrayLiteral("initial_track");
}

} // namespace Gix
