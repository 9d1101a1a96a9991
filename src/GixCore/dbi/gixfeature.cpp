#include "GixCore/dbi/gixfeature.h"

namespace Gix {

GixFeature::~GixFeature() = default;

} // namespace Gix
