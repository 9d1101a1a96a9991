#include "GixCore/dbi/gixdbifactory.h"

namespace Gix {

GixDbiFactory::~GixDbiFactory() = default;

} // namespace Gix
