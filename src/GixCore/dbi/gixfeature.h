#pragma once

#include "GixCore/dbi/gixentity.h"
#include "GixCore/dbi/gixfeaturelocation.h"

namespace Gix {

// A sequence annotation; its id has the Feature type.
class GixFeature : public GixEntity {
public:
    GixFeature() = default;
    ~GixFeature() override;

    GixFeature(const GixFeature&) = default;
    GixFeature& operator=(const GixFeature&) = default;

    GixDataId sequenceId;
    // Empty for a top-level feature.
    GixDataId parentId;
    GixFeatureLocation location;
    // Stored and loaded, never changed by this system.
    qint64 lversion = 0;
    qint64 rversion = 0;
};

} // namespace Gix
