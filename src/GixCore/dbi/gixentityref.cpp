/*
 * Pairs the two ids without checking that the record exists.
 */
#include "GixCore/dbi/gixentityref.h"

namespace Gix {

GixEntityRef::GixEntityRef(const GixDbiRef& dbiRef, const GixDataId& entityId)
    : dbiRef(dbiRef), entityId(entityId) {
}

} // namespace Gix
