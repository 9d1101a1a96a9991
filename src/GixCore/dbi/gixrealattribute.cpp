/*
 * Passes the object id and name to GixAttribute; the value stays 0.0.
 */
#include "GixCore/dbi/gixrealattribute.h"

namespace Gix {

GixRealAttribute::GixRealAttribute(const GixDataId& objectId, const QString& name)
    : GixAttribute(objectId, name) {
}

GixRealAttribute::~GixRealAttribute() = default;

} // namespace Gix
