/*
 * Passes the object id and name to GixAttribute; the value stays 0.
 */
#include "GixCore/dbi/gixintegerattribute.h"

namespace Gix {

GixIntegerAttribute::GixIntegerAttribute(const GixDataId& objectId, const QString& name)
    : GixAttribute(objectId, name) {
}

GixIntegerAttribute::~GixIntegerAttribute() = default;

} // namespace Gix
