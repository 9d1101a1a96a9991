/*
 * Adds a byte array to the common attribute fields, so one object carries the owner, the name and
 * the value together.
 */
#pragma once

#include <QByteArray>

#include "GixCore/dbi/gixattribute.h"

namespace Gix {

// Ids of type ByteArrayAttribute (2004).
class GixByteArrayAttribute : public GixAttribute {
public:
    GixByteArrayAttribute() = default;
    GixByteArrayAttribute(const GixDataId& objectId, const QString& name);
    ~GixByteArrayAttribute() override;

    GixByteArrayAttribute(const GixByteArrayAttribute&) = default;
    GixByteArrayAttribute& operator=(const GixByteArrayAttribute&) = default;

    // No constructor takes it, so it stays empty until assigned.
    QByteArray value;
};

} // namespace Gix
