/*
 * Fills a pool, keyed by resource id, with the thread, memory and project counters. The
 * configurable limits are read once, during construction, so AppContext::instance must be set by
 * then and a later settings change does not reach the pool. The hash holds raw pointers that the
 * pool owns and deletes in its destructor.
 */
#include "GixCore/globals/appresourcepool.h"

#include <QThread>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/settings.h"

namespace Gix {

namespace {

const QLatin1String kSettingsPrefix("app_resource/");
constexpr int kDefaultMaxThreadCount = 1000;
constexpr int kDefaultMaxMemoryMb = 1536;

int readLimit(const char* entry, int defaultValue) {
    Settings* settings = AppContext::instance->getSettings();
    if (settings == nullptr) {
        return defaultValue;
    }
    return settings->getValue(kSettingsPrefix + QLatin1String(entry), defaultValue).toInt();
}

} // namespace

AppResourcePool::AppResourcePool()
    : idealThreadCount(readLimit("idealThreadCount", QThread::idealThreadCount())) {
    registerResource(std::make_unique<AppResource>(kThreadsResourceId, readLimit("maxThreadCount", kDefaultMaxThreadCount),
                                                   tr("Threads")));
    registerResource(
        std::make_unique<AppResource>(kMemoryResourceId, readLimit("maxMem", kDefaultMaxMemoryMb), tr("Memory"), tr("Mb")));
    // The project limit is fixed at 1 and has no settings entry.
    registerResource(std::make_unique<AppResource>(kProjectResourceId, 1, tr("Project")));
}

AppResourcePool::~AppResourcePool() {
    qDeleteAll(resources);
}

void AppResourcePool::registerResource(std::unique_ptr<AppResource> resource) {
    RECOVERY_CHECK(resource != nullptr, QStringLiteral("Trying to register NULL resource"), );
    const int resourceId = resource->getResourceId();
    // Must come before release(): inserting under a used id would overwrite the old pointer and
    // leak its resource.
    RECOVERY_CHECK(!resources.contains(resourceId), QStringLiteral("Duplicate resource: ") + QString::number(resourceId), );
    resources.insert(resourceId, resource.release());
}

// An unknown id gives null.
AppResource* AppResourcePool::getResource(int resourceId) const {
    return resources.value(resourceId, nullptr);
}

} // namespace Gix
