/*
 * A filter that lets every variant through and has no parameters, so its widget is created with an
 * empty map and any parameters it is given are ignored.
 */
#include "MorvCore/filters/allvariantsfilter.h"

#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

AllVariantsFilter::AllVariantsFilter(QObject* parent)
    : VariationFilter(parent) {
}

bool AllVariantsFilter::checkVariant(const GixVariant&, GixOpStatus&) {
    return true;
}

QString AllVariantsFilter::getFilterName() const {
    return QLatin1String(kFilterName);
}

VariationFilterWidget* AllVariantsFilter::createParametersWidget() {
    return VariationFilterWidget::create(getFilterName(), QVariantMap());
}

void AllVariantsFilter::setParameters(const QVariantMap&) {
}

std::unique_ptr<VariationFilter> AllVariantsFilter::clone() const {
    // There are no settings to carry over, so a new object is a full copy.
    return std::make_unique<AllVariantsFilter>();
}

} // namespace Gix
