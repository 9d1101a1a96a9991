#pragma once

#include <QObject>

namespace Gix {

class AppResourcePool;

// Holder of the application-wide resource pool.
class AppSettings : public QObject {
    Q_OBJECT
public:
    virtual AppResourcePool* getAppResourcePool() const = 0;

protected:
    explicit AppSettings(QObject* parent = nullptr);
};

} // namespace Gix
