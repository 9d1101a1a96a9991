/*
 * Sets a resource's identity and limit; its current use starts at 0.
 */
#include "GixCore/globals/appresource.h"

namespace Gix {

AppResource::AppResource(int resourceId, int maximumUse, const QString& name, const QString& units)
    : resourceId(resourceId), maximumUse(maximumUse), name(name), units(units) {
}

} // namespace Gix
