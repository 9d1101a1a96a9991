/*
 * The base destructor does nothing, so ending the group falls to the subclass.
 */
#include "GixCore/dbi/gixdbitransaction.h"

namespace Gix {

GixDbiTransaction::~GixDbiTransaction() = default;

} // namespace Gix
