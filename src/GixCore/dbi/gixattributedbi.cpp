/*
 * Binds the attribute interface to its database through the GixChildDbi constructor.
 */
#include "GixCore/dbi/gixattributedbi.h"

namespace Gix {

GixAttributeDbi::GixAttributeDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixAttributeDbi::~GixAttributeDbi() = default;

} // namespace Gix
