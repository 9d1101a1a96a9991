#include "MorvCore/filters/simplevariationfilter.h"

#include "GixCore/dbi/gixvariant.h"
#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

SimpleVariationFilter::SimpleVariationFilter(QObject* parent)
    : VariationFilter(parent) {
}

bool SimpleVariationFilter::checkVariant(const GixVariant& variant, GixOpStatus&) {
    if (variant.endPos != 0) {
        return startPos <= variant.startPos && variant.endPos <= endPos;
    }
    return startPos <= variant.startPos && variant.startPos <= endPos;
}

QString SimpleVariationFilter::getFilterName() const {
    return QLatin1String(kFilterName);
}

VariationFilterWidget* SimpleVariationFilter::createParametersWidget() {
    const QVariantMap parameters{{QLatin1String(kStartPosParameter), startPos},
                                 {QLatin1String(kEndPosParameter), endPos}};
    return VariationFilterWidget::create(getFilterName(), parameters);
}

void SimpleVariationFilter::setParameters(const QVariantMap& parameters) {
    const QString startKey = QLatin1String(kStartPosParameter);
    const QString endKey = QLatin1String(kEndPosParameter);
    if (parameters.contains(startKey)) {
        startPos = parameters.value(startKey).toLongLong();
    }
    if (parameters.contains(endKey)) {
        endPos = parameters.value(endKey).toLongLong();
    }
}

QVariantMap SimpleVariationFilter::getParameters() const {
    return {{QLatin1String(kStartPosParameter), startPos}, {QLatin1String(kEndPosParameter), endPos}};
}

} // namespace Gix
