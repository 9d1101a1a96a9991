/*
 * Forwards the object and name to GixAttribute; the value starts empty and is assigned afterwards.
 */
#include "GixCore/dbi/gixbytearrayattribute.h"

namespace Gix {

GixByteArrayAttribute::GixByteArrayAttribute(const GixDataId& objectId, const QString& name)
    : GixAttribute(objectId, name) {
}

GixByteArrayAttribute::~GixByteArrayAttribute() = default;

} // namespace Gix
