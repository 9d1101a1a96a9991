/*
 * Builds string attributes with or without a value; the shorter constructor leaves it a null
 * QString, the longer one stores the given text.
 */
#include "GixCore/dbi/gixstringattribute.h"

namespace Gix {

GixStringAttribute::GixStringAttribute(const GixDataId& objectId, const QString& name)
    : GixAttribute(objectId, name) {
}

GixStringAttribute::GixStringAttribute(const GixDataId& objectId, const QString& name, const QString& value)
    : GixAttribute(objectId, name), value(value) {
}

GixStringAttribute::~GixStringAttribute() = default;

} // namespace Gix
