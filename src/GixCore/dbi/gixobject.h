#pragma once

#include <QString>

#include "GixCore/dbi/gixdatatype.h"
#include "GixCore/dbi/gixentity.h"

namespace Gix {

// An independently stored, named and versioned record.
class GixObject : public GixEntity {
public:
    GixObject() = default;
    ~GixObject() override;

    GixObject(const GixObject&) = default;
    GixObject& operator=(const GixObject&) = default;

    // The object's GixDataType; Unknown for the base.
    virtual GixDataType getType() const;

    // Id of the database that holds the object.
    QString dbiId;
    // Raised by the storage on every change; 0 in a value never stored.
    qint64 version = 0;
    QString name;
};

} // namespace Gix
