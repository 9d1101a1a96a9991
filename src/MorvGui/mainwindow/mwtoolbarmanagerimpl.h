#pragma once

#include <QList>
#include <QObject>

class QMainWindow;
class QToolBar;

namespace Gix {

// The main window's toolbars; a toolbar without actions is hidden.
class MWToolBarManagerImpl : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconSize = 32;

    explicit MWToolBarManagerImpl(QMainWindow* mainWindow);

    QToolBar* createToolBar(const QString& sysName);
    QToolBar* getToolbar(const QString& sysName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* mainWindow;
    QList<QToolBar*> toolbars;
};

} // namespace Gix
