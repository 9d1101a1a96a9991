#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "GixCore/dbi/gixbytearrayattribute.h"
#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixintegerattribute.h"
#include "GixCore/dbi/gixrealattribute.h"
#include "GixCore/dbi/gixstringattribute.h"

namespace Gix {

class GixOpStatus;

// Typed, named values attached to stored objects or to pairs of objects.
// Id lists are in creation order.
class GixAttributeDbi : public GixChildDbi {
public:
    explicit GixAttributeDbi(GixDbi* rootDbi);
    ~GixAttributeDbi() override;

    // Every name in use, each once.
    virtual QStringList getAvailableAttributeNames(GixOpStatus& status) = 0;
    // The object's attributes named `name`, or all of them when `name` is
    // empty.
    virtual QList<GixDataId> getObjectAttributes(const GixDataId& objectId, const QString& name,
                                                 GixOpStatus& status) = 0;
    // The attributes of the pair (objectId, childId), filtered by `name` as
    // getObjectAttributes.
    virtual QList<GixDataId> getObjectPairAttributes(const GixDataId& objectId, const GixDataId& childId,
                                                     const QString& name, GixOpStatus& status) = 0;

    // Each reader looks in its own type's table, whatever the id's type: an id
    // that is not there is the error "Attribute not found!", and the value
    // returned then has empty ids and name and the reader's failure value
    // (-1 for numbers, empty for text and bytes).
    virtual GixIntegerAttribute getIntegerAttribute(const GixDataId& id, GixOpStatus& status) = 0;
    virtual GixRealAttribute getRealAttribute(const GixDataId& id, GixOpStatus& status) = 0;
    virtual GixStringAttribute getStringAttribute(const GixDataId& id, GixOpStatus& status) = 0;
    virtual GixByteArrayAttribute getByteArrayAttribute(const GixDataId& id, GixOpStatus& status) = 0;

    // Not implemented: reports "not implemented" and returns no ids.
    virtual QList<GixDataId> filterAttributes(const QString& name, const GixDataId& objectId,
                                              const GixDataId& childId, qint64 offset, qint64 count,
                                              GixOpStatus& status) = 0;

    // Deletes the attributes with their values; atomic.
    virtual void removeAttributes(const QList<GixDataId>& ids, GixOpStatus& status) = 0;
    // Deletes every attribute of the object; none is not an error.
    virtual void removeObjectAttributes(const GixDataId& objectId, GixOpStatus& status) = 0;

    // Each stores the attribute with its value and fills `attribute.id`.
    virtual void createIntegerAttribute(GixIntegerAttribute& attribute, GixOpStatus& status) = 0;
    virtual void createRealAttribute(GixRealAttribute& attribute, GixOpStatus& status) = 0;
    virtual void createStringAttribute(GixStringAttribute& attribute, GixOpStatus& status) = 0;
    virtual void createByteArrayAttribute(GixByteArrayAttribute& attribute, GixOpStatus& status) = 0;
};

} // namespace Gix
