/*
 * Supplies the Unknown type that derived objects replace by overriding getType().
 */
#include "GixCore/dbi/gixobject.h"

namespace Gix {

GixObject::~GixObject() = default;

GixDataType GixObject::getType() const {
    return GixDataTypes::Unknown;
}

} // namespace Gix
