/*
 * Supplies an editor for a filter without parameters: an empty map, a check that passes, and
 * itself as widget.
 */
#include "MorvGui/navigator/allvariantswidget.h"

namespace Gix {

AllVariantsWidget::AllVariantsWidget(QWidget* parent)
    : QWidget(parent) {
}

QVariantMap AllVariantsWidget::getParameters() {
    return QVariantMap();
}

bool AllVariantsWidget::validate(GixOpStatus&) {
    return true;
}

QWidget* AllVariantsWidget::widget() {
    return this;
}

} // namespace Gix
