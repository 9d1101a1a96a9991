/*
 * Adds a double to the attribute base; it starts at 0.0 and is set by assignment, since no
 * constructor accepts it.
 */
#pragma once

#include "GixCore/dbi/gixattribute.h"

namespace Gix {

// Ids of type RealAttribute (2002).
class GixRealAttribute : public GixAttribute {
public:
    GixRealAttribute() = default;
    GixRealAttribute(const GixDataId& objectId, const QString& name);
    ~GixRealAttribute() override;

    GixRealAttribute(const GixRealAttribute&) = default;
    GixRealAttribute& operator=(const GixRealAttribute&) = default;

    double value = 0.0;
};

} // namespace Gix
