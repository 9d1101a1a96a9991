/*
 * Identifies the object as a VariantTrack, overriding the base's Unknown.
 */
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

GixVariantTrack::~GixVariantTrack() = default;

GixDataType GixVariantTrack::getType() const {
    return GixDataTypes::VariantTrack;
}

} // namespace Gix
