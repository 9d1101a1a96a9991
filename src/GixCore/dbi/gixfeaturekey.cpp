/*
 * Compares keys by name and value together, with case counting, so one name with two values makes
 * two different keys.
 */
#include "GixCore/dbi/gixfeaturekey.h"

namespace Gix {

GixFeatureKey::GixFeatureKey(const QString& name, const QString& value)
    : name(name), value(value) {
}

bool GixFeatureKey::operator==(const GixFeatureKey& other) const {
    return name == other.name && value == other.value;
}

bool GixFeatureKey::operator!=(const GixFeatureKey& other) const {
    return !(*this == other);
}

} // namespace Gix
