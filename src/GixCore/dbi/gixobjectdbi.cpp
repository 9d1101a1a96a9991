/*
 * Implements the removals that name no folder by forwarding an empty folder to the pure virtual
 * variants, so the deletion rules stay there.
 */
#include "GixCore/dbi/gixobjectdbi.h"

namespace Gix {

GixObjectDbi::GixObjectDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixObjectDbi::~GixObjectDbi() = default;

void GixObjectDbi::removeObject(const GixDataId& id, GixOpStatus& status) {
    removeObjectFromFolder(id, QString(), status);
}

void GixObjectDbi::removeObjects(const QList<GixDataId>& ids, GixOpStatus& status) {
    removeObjectsFromFolder(ids, QString(), status);
}

} // namespace Gix
