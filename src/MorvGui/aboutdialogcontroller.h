#pragma once

#include <QDialog>

class QAction;

namespace Gix {

// The About box. "Web Page" triggers the given action; without one it does nothing.
class AboutDialogController : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialogController(QAction* webPageAction, QWidget* parent = nullptr);
};

} // namespace Gix
