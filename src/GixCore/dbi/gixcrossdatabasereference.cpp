/*
 * Gives these objects a type of their own, independent of the record they point at.
 */
#include "GixCore/dbi/gixcrossdatabasereference.h"

namespace Gix {

GixCrossDatabaseReference::~GixCrossDatabaseReference() = default;

GixDataType GixCrossDatabaseReference::getType() const {
    return GixDataTypes::CrossDatabaseReference;
}

} // namespace Gix
