/*
 * Hands the owning database to GixChildDbi, which stores the pointer.
 */
#include "GixCore/dbi/gixassemblydbi.h"

namespace Gix {

GixAssemblyDbi::GixAssemblyDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixAssemblyDbi::~GixAssemblyDbi() = default;

} // namespace Gix
