/*
 * Hands the root database to the base class; subclasses do the storage.
 */
#include "GixCore/dbi/gixfeaturedbi.h"

namespace Gix {

GixFeatureDbi::GixFeatureDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixFeatureDbi::~GixFeatureDbi() = default;

} // namespace Gix
