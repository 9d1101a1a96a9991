/*
 * Adds a signed 64-bit value to the attribute base; no constructor takes that value, so a caller
 * assigns it after construction.
 */
#pragma once

#include "GixCore/dbi/gixattribute.h"

namespace Gix {

// Ids of type IntegerAttribute (2001).
class GixIntegerAttribute : public GixAttribute {
public:
    GixIntegerAttribute() = default;
    GixIntegerAttribute(const GixDataId& objectId, const QString& name);
    ~GixIntegerAttribute() override;

    GixIntegerAttribute(const GixIntegerAttribute&) = default;
    GixIntegerAttribute& operator=(const GixIntegerAttribute&) = default;

    qint64 value = 0;
};

} // namespace Gix
