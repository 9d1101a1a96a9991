/*
 * Attaches the variant storage interface to its root database through GixChildDbi.
 */
#include "GixCore/dbi/gixvariantdbi.h"

namespace Gix {

GixVariantDbi::GixVariantDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixVariantDbi::~GixVariantDbi() = default;

} // namespace Gix
