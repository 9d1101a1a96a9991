#pragma once

#include <QWidget>

class QMdiSubWindow;

namespace Gix {

class MWMDIWindow;

// A managed document window and the sub-window that shows it.
class MDIItem : public QWidget {
    Q_OBJECT
public:
    MDIItem(MWMDIWindow* window, QMdiSubWindow* subWindow);

    MWMDIWindow* window;
    QMdiSubWindow* subWindow;
};

} // namespace Gix
