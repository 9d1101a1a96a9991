/*
 * Passes the root database to the base; storage operations stay pure virtual.
 */
#include "GixCore/dbi/variantrecorddbi.h"

namespace Gix {

VariantRecordDbi::VariantRecordDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

VariantRecordDbi::~VariantRecordDbi() = default;

} // namespace Gix
