/*
 * Identifies the object as a Sequence, overriding the base's Unknown.
 */
#include "GixCore/dbi/gixsequence.h"

namespace Gix {

GixSequence::~GixSequence() = default;

GixDataType GixSequence::getType() const {
    return GixDataTypes::Sequence;
}

} // namespace Gix
