/*
 * Defines the interface's virtual destructor, so deletion through a base pointer works.
 */
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

GixOpStatus::~GixOpStatus() = default;

} // namespace Gix
