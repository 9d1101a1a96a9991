/*
 * Keeps the installed editor makers in one hash for the whole process, which setMaker() changes
 * and create() reads.
 */
#include "MorvCore/filters/variationfilterwidget.h"

#include <QHash>

namespace Gix {

namespace {

QHash<QString, VariationFilterWidget::Maker>& makers() {
    // Built on first use, so no order of static initialisation between source files matters.
    static QHash<QString, VariationFilterWidget::Maker> installed;
    return installed;
}

} // namespace

VariationFilterWidget::~VariationFilterWidget() = default;

void VariationFilterWidget::setMaker(const QString& filterName, const Maker& maker) {
    if (maker) {
        makers().insert(filterName, maker);
    } else {
        makers().remove(filterName);
    }
}

VariationFilterWidget* VariationFilterWidget::create(const QString& filterName, const QVariantMap& parameters) {
    const Maker maker = makers().value(filterName);
    // An unknown name yields an empty function; calling that would throw.
    return maker ? maker(parameters) : nullptr;
}

} // namespace Gix
