/*
 * Forwards the root database through GixMsaDbi to the common child base.
 */
#include "GixCore/dbi/gixsimplemsadbi.h"

namespace Gix {

GixSimpleMsaDbi::GixSimpleMsaDbi(GixDbi* rootDbi)
    : GixMsaDbi(rootDbi) {
}

GixSimpleMsaDbi::~GixSimpleMsaDbi() = default;

} // namespace Gix
