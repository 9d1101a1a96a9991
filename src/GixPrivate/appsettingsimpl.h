#pragma once

#include <memory>

#include "GixCore/globals/appsettings.h"

namespace Gix {

class AppSettingsImpl : public AppSettings {
    Q_OBJECT
public:
    // Builds the resource pool, which reads its limits from the user settings:
    // publish those first.
    AppSettingsImpl();
    ~AppSettingsImpl() override;

    AppResourcePool* getAppResourcePool() const override;

private:
    std::unique_ptr<AppResourcePool> resourcePool;
};

} // namespace Gix
