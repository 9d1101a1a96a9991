/*
 * Hands the root database to GixChildDbi and adds no state.
 */
#include "GixCore/dbi/gixmsadbi.h"

namespace Gix {

GixMsaDbi::GixMsaDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixMsaDbi::~GixMsaDbi() = default;

} // namespace Gix
