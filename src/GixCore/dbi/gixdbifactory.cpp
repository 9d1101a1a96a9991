/*
 * Gives the default in-use answer, which ignores the id.
 */
#include "GixCore/dbi/gixdbifactory.h"

namespace Gix {

GixDbiFactory::~GixDbiFactory() = default;

bool GixDbiFactory::isDbiInUse(const QString&) const {
    return false;
}

} // namespace Gix
