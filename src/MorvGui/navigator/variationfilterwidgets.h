#pragma once

namespace Gix {

// Installs, through VariationFilterWidget::setMaker, the parameter editors
// of the built-in filters, so that their createParametersWidget()
// returns them. Called once at start-up; calling it again changes nothing.
void registerVariationFilterWidgets();

} // namespace Gix
