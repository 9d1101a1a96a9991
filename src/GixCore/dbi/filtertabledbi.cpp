/*
 * Passes the root database to the base class, which keeps the pointer.
 */
#include "GixCore/dbi/filtertabledbi.h"

namespace Gix {

FilterTableDbi::FilterTableDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

FilterTableDbi::~FilterTableDbi() = default;

} // namespace Gix
