#pragma once

#include <QMainWindow>

namespace Gix {

class MainWindowImpl;

// The Qt main window. Closing it asks for the shutdown instead of closing
// at once; toolbars and docks get no context menu; local files dropped on it
// are opened as the command line opens them.
class MWStub : public QMainWindow {
    Q_OBJECT
public:
    explicit MWStub(MainWindowImpl* owner);

    QMenu* createPopupMenu() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MainWindowImpl* owner;
};

} // namespace Gix
