/*
 * Passes the database to GixChildDbi, where getRootDbi returns it.
 */
#include "GixCore/dbi/gixcrossdatabasereferencedbi.h"

namespace Gix {

GixCrossDatabaseReferenceDbi::GixCrossDatabaseReferenceDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixCrossDatabaseReferenceDbi::~GixCrossDatabaseReferenceDbi() = default;

} // namespace Gix
