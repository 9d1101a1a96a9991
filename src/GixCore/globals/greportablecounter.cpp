/*
 * Forwards its arguments to GCounter and adds no state.
 */
#include "GixCore/globals/greportablecounter.h"

namespace Gix {

GReportableCounter::GReportableCounter(const QString& name, const QString& suffix, double scale)
    : GCounter(name, suffix, scale) {
}

} // namespace Gix
