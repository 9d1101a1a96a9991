/*
 * Stores the given id as it is, without checking its form.
 */
#include "GixCore/dbi/gixentity.h"

namespace Gix {

GixEntity::GixEntity(const GixDataId& id)
    : id(id) {
}

GixEntity::~GixEntity() = default;

} // namespace Gix
