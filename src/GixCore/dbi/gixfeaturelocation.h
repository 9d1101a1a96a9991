/*
 * Says where a feature lies: a region plus a strand, which is the direct one by default.
 */
#pragma once

#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixstrand.h"

namespace Gix {

class GixFeatureLocation {
public:
    GixFeatureLocation() = default;
    GixFeatureLocation(GixStrand strand, const GixRegion& region);

    GixStrand strand = GixStrand::Direct;
    GixRegion region;
};

} // namespace Gix
