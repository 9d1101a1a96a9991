#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

VariationFilterWidget::~VariationFilterWidget() = default;

} // namespace Gix
