#pragma once

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiref.h"

namespace Gix {

// Names one record in some database.
class GixEntityRef {
public:
    GixEntityRef() = default;
    GixEntityRef(const GixDbiRef& dbiRef, const GixDataId& entityId);

    GixDbiRef dbiRef;
    GixDataId entityId;
};

} // namespace Gix
