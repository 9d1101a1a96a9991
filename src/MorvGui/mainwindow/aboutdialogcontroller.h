#pragma once

#include <QDialog>

class QAction;

namespace Gix {

// The About box: the product, its version, the Qt and SQLite it runs on, its
// licence and home, as text. "Web Page" triggers the given action; without
// an enabled one it is greyed.
class AboutDialogController : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialogController(QAction* webPageAction, QWidget* parent = nullptr);

    // The project's home as the build names it; empty when it names none.
    static QString homePage();
    static QString aboutText();
};

} // namespace Gix
