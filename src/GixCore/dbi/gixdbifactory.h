#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

#include "GixCore/dbi/gixdbicheckresult.h"
#include "GixCore/globals/gurl.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

// Makes databases of one kind.
class GixDbiFactory {
public:
    virtual ~GixDbiFactory();

    // A new, closed database.
    virtual std::unique_ptr<GixDbi> createDbi() = 0;
    virtual QString getId() const = 0;
    // `rawData` is the first bytes of the file named by the "url" property.
    virtual GixDbiCheckResult checkDbi(const QHash<QString, QString>& properties, const QByteArray& rawData,
                                       GixOpStatus& status) const = 0;
    virtual GUrl makeUrl(const QString& id) const = 0;
    virtual bool isDbiExists(const QString& id) const = 0;
    // True while a connection, of this process or another, holds the
    // database open, so that replacing the file would pull it from under
    // its user. False for a kind that cannot tell.
    virtual bool isDbiInUse(const QString& id) const;
};

} // namespace Gix
