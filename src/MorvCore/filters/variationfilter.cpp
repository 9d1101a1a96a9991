/*
 * Holds the defaults for filters without parameters or genome lookups: an empty map, former
 * parameters equal to the current ones, an ignored scope.
 */
#include "MorvCore/filters/variationfilter.h"

namespace Gix {

VariationFilter::VariationFilter(QObject* parent)
    : QObject(parent) {
}

VariationFilter::~VariationFilter() = default;

QVariantMap VariationFilter::getParameters() const {
    return QVariantMap();
}

QVariantMap VariationFilter::getFormerParameters() const {
    return getParameters();
}

void VariationFilter::setGenomeScope(GixFeatureDbi*, const GixDataId&) {
}

} // namespace Gix
