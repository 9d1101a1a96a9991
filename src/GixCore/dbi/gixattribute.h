#pragma once

#include <QString>

#include "GixCore/dbi/gixentity.h"

namespace Gix {

// A named value attached to a stored object (or to a pair of objects); the
// subclasses add the typed value.
class GixAttribute : public GixEntity {
public:
    GixAttribute() = default;
    // Leaves id and childId empty and version 0.
    GixAttribute(const GixDataId& objectId, const QString& name);
    ~GixAttribute() override;

    GixAttribute(const GixAttribute&) = default;
    GixAttribute& operator=(const GixAttribute&) = default;

    GixDataId objectId;
    // Empty unless the attribute describes a pair of objects.
    GixDataId childId;
    qint64 version = 0;
    QString name;
};

} // namespace Gix
