#include "GixCore/globals/appcontext.h"

namespace Gix {

// Constant-initialised, so the context object built during static
// initialisation can set it whatever the order of translation units.
AppContext* AppContext::instance = nullptr;

} // namespace Gix
