/*
 * Judges a text id by emptiness alone, so a string of spaces is valid.
 */
#include "GixCore/dbi/abstractstringid.h"

namespace Gix {

AbstractStringId::AbstractStringId(const QString& id)
    : AbstractId<QString>(id) {
}

AbstractStringId::~AbstractStringId() = default;

bool AbstractStringId::isValid() const {
    return !id.isEmpty();
}

} // namespace Gix
