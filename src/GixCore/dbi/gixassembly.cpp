/*
 * Reports the assembly type for its objects, whatever their id holds.
 */
#include "GixCore/dbi/gixassembly.h"

namespace Gix {

GixAssembly::~GixAssembly() = default;

GixDataType GixAssembly::getType() const {
    return GixDataTypes::Assembly;
}

} // namespace Gix
