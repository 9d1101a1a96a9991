/*
 * Builds a database's reference from the two ids that its subclass reports.
 */
#include "GixCore/dbi/gixdbi.h"

namespace Gix {

GixDbi::~GixDbi() = default;

GixDbiRef GixDbi::getDbiRef() const {
    return GixDbiRef(getFactoryId(), getDbiId());
}

} // namespace Gix
