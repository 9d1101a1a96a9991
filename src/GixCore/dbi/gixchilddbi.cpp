/*
 * Stores a bare pointer, so the database has to outlive its use here.
 */
#include "GixCore/dbi/gixchilddbi.h"

namespace Gix {

GixChildDbi::GixChildDbi(GixDbi* rootDbi)
    : rootDbi(rootDbi) {
}

GixChildDbi::~GixChildDbi() = default;

} // namespace Gix
