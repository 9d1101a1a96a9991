#include "GixCore/dbi/gixvariant.h"

namespace Gix {

GixVariant::~GixVariant() = default;

} // namespace Gix
