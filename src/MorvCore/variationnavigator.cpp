/*
 * Supplies the defaults of the navigator interface: load notices are ignored, and until an
 * implementation overrides them the current filter is AllVariantsFilter's and the order is a
 * default-constructed VariantRowSelection.
 */
#include "MorvCore/variationnavigator.h"

#include "MorvCore/filters/allvariantsfilter.h"

namespace Gix {

VariationNavigator::VariationNavigator(QObject* parent)
    : QObject(parent) {
}

VariationNavigator::~VariationNavigator() = default;

void VariationNavigator::onSessionLoading(const QString&) {
}

void VariationNavigator::onSessionLoadFailed() {
}

QString VariationNavigator::getCurrentFilterName() const {
    return QLatin1String(AllVariantsFilter::kFilterName);
}

VariantRowSelection VariationNavigator::getCurrentOrder() const {
    return VariantRowSelection();
}

} // namespace Gix
