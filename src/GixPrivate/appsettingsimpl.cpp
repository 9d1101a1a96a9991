/*
 * Creates the resource pool together with the settings object, which owns it and lends out a plain
 * pointer.
 */
#include "GixPrivate/appsettingsimpl.h"

#include "GixCore/globals/appresourcepool.h"

namespace Gix {

AppSettingsImpl::AppSettingsImpl()
    : resourcePool(std::make_unique<AppResourcePool>()) {
}

AppSettingsImpl::~AppSettingsImpl() = default;

AppResourcePool* AppSettingsImpl::getAppResourcePool() const {
    return resourcePool.get();
}

} // namespace Gix
