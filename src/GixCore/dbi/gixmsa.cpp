/*
 * Reports the Msa type in place of the base's Unknown.
 */
#include "GixCore/dbi/gixmsa.h"

namespace Gix {

GixMsa::~GixMsa() = default;

GixDataType GixMsa::getType() const {
    return GixDataTypes::Msa;
}

} // namespace Gix
