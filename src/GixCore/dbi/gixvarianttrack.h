#pragma once

#include "GixCore/dbi/gixobject.h"

namespace Gix {

// A set of variants lying on one sequence.
class GixVariantTrack : public GixObject {
public:
    GixVariantTrack() = default;
    ~GixVariantTrack() override;

    GixVariantTrack(const GixVariantTrack&) = default;
    GixVariantTrack& operator=(const GixVariantTrack&) = default;

    GixDataType getType() const override;

    // Id of the sequence object the variants lie on.
    GixDataId sequence;
};

} // namespace Gix
