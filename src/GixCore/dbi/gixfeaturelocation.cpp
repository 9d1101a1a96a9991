/*
 * Stores strand and region as given, without any check.
 */
#include "GixCore/dbi/gixfeaturelocation.h"

namespace Gix {

GixFeatureLocation::GixFeatureLocation(GixStrand strand, const GixRegion& region)
    : strand(strand), region(region) {
}

} // namespace Gix
