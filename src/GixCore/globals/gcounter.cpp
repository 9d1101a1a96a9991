/*
 * Sets a counter's labels and scale; its total starts at zero.
 */
#include "GixCore/globals/gcounter.h"

namespace Gix {

GCounter::GCounter(const QString& name, const QString& suffix, double scale)
    : name(name), suffix(suffix), scale(scale) {
}

} // namespace Gix
