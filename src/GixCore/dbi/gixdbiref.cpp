/*
 * Compares references by both parts, so one path under two factories makes two different
 * references, though the pool would share a single database between them.
 */
#include "GixCore/dbi/gixdbiref.h"

namespace Gix {

GixDbiRef::GixDbiRef(const QString& factoryId, const QString& dbiId)
    : factoryId(factoryId), dbiId(dbiId) {
}

bool GixDbiRef::operator==(const GixDbiRef& other) const {
    return factoryId == other.factoryId && dbiId == other.dbiId;
}

bool GixDbiRef::operator!=(const GixDbiRef& other) const {
    return !(*this == other);
}

} // namespace Gix
