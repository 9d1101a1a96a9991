#pragma once

#include <QHash>
#include <QObject>

#include <memory>

#include "GixCore/globals/appresource.h"

namespace Gix {

// The counted resources that bound concurrent task stages. The three built-in
// ones take their limits from the user settings under "app_resource/".
class AppResourcePool : public QObject {
    Q_OBJECT
public:
    static constexpr int kThreadsResourceId = 1;
    static constexpr int kMemoryResourceId = 2;
    static constexpr int kProjectResourceId = 5;

    AppResourcePool();
    ~AppResourcePool() override;

    // Takes ownership. A second resource with a registered id is refused by a
    // recovery check and destroyed; the first one stays.
    void registerResource(std::unique_ptr<AppResource> resource);
    AppResource* getResource(int resourceId) const;

    // The parallel subtask limit of a task that asks for "as many as fit".
    int getIdealThreadCount() const { return idealThreadCount; }

private:
    QHash<int, AppResource*> resources;
    int idealThreadCount;
};

} // namespace Gix
