/*
 * Adds a text value to the attribute base. It can be given at construction or assigned later;
 * until then it is a null string, for which isEmpty() is true.
 */
#pragma once

#include "GixCore/dbi/gixattribute.h"

namespace Gix {

// Ids of type StringAttribute (2003).
class GixStringAttribute : public GixAttribute {
public:
    GixStringAttribute() = default;
    GixStringAttribute(const GixDataId& objectId, const QString& name);
    GixStringAttribute(const GixDataId& objectId, const QString& name, const QString& value);
    ~GixStringAttribute() override;

    GixStringAttribute(const GixStringAttribute&) = default;
    GixStringAttribute& operator=(const GixStringAttribute&) = default;

    QString value;
};

} // namespace Gix
