#include "MorvCore/variationnavigator.h"

namespace Gix {

VariationNavigator::VariationNavigator(QObject* parent)
    : QObject(parent) {
}

VariationNavigator::~VariationNavigator() = default;

} // namespace Gix
