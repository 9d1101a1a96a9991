/*
 * Fills in the object and name that attributes of every value type share.
 */
#include "GixCore/dbi/gixattribute.h"

namespace Gix {

GixAttribute::GixAttribute(const GixDataId& objectId, const QString& name)
    : objectId(objectId), name(name) {
}

GixAttribute::~GixAttribute() = default;

} // namespace Gix
