/*
 * Chooses the sub-window view at construction; document mode and tab shape matter only for tabs.
 */
#include "MorvGui/mainwindow/fixedmdiarea.h"

namespace Gix {

FixedMdiArea::FixedMdiArea(QWidget* parent)
    : QMdiArea(parent) {
    setDocumentMode(true);
    setTabShape(QTabWidget::Rounded);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setViewMode(QMdiArea::SubWindowView);
}

} // namespace Gix
