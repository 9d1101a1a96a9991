#pragma once

#include "GixCore/dbi/gixobject.h"

namespace Gix {

// Kept by the data model for the alignment storage, which no workflow uses.
class GixMsa : public GixObject {
public:
    GixMsa() = default;
    ~GixMsa() override;

    GixMsa(const GixMsa&) = default;
    GixMsa& operator=(const GixMsa&) = default;

    GixDataType getType() const override;
};

} // namespace Gix
