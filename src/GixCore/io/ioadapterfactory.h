#pragma once

#include <QObject>
#include <QString>

#include "GixCore/globals/gurl.h"
#include "GixCore/io/iomode.h"

namespace Gix {

class IOAdapter;

enum class TriState : int {
    Unknown = 0,
    Yes = 1,
    No = 2,
};

// Makes the adapters of one kind; the registry finds it by adapterId.
class IOAdapterFactory : public QObject {
    Q_OBJECT
public:
    // A new, closed adapter owned by the caller.
    virtual IOAdapter* createAdapter() = 0;
    virtual QString adapterId() const = 0;
    virtual QString adapterName() const = 0;
    virtual bool supportsMode(IOMode mode) const = 0;
    virtual TriState resourceExists(const GUrl& url) const = 0;

protected:
    explicit IOAdapterFactory(QObject* parent = nullptr);
};

} // namespace Gix
