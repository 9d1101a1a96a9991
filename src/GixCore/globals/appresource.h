#pragma once

#include <QString>

namespace Gix {

// A counted pool resource. Its current use is changed by the task scheduler
// alone, on the GUI thread.
class AppResource {
public:
    AppResource(int resourceId, int maximumUse, const QString& name, const QString& units = QString());

    int getResourceId() const { return resourceId; }
    const QString& getName() const { return name; }
    const QString& getUnits() const { return units; }

    int getCurrentUse() const { return currentUse; }
    void setCurrentUse(int use) { currentUse = use; }
    int getMaximumUse() const { return maximumUse; }
    void setMaximumUse(int use) { maximumUse = use; }

private:
    int resourceId;
    int currentUse = 0;
    int maximumUse;
    QString name;
    QString units;
};

} // namespace Gix
