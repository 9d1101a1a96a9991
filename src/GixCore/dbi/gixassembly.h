#pragma once

#include "GixCore/dbi/gixobject.h"

namespace Gix {

// Kept by the data model for the assembly storage, which no workflow uses.
class GixAssembly : public GixObject {
public:
    GixAssembly() = default;
    ~GixAssembly() override;

    GixAssembly(const GixAssembly&) = default;
    GixAssembly& operator=(const GixAssembly&) = default;

    GixDataType getType() const override;
};

} // namespace Gix
