#pragma once

#include <QList>
#include <QObject>

class QMenu;
class QMenuBar;

namespace Gix {

// The top-level menus of the main window, in their logical order. Menus
// other than "Window" are greyed out while they have no action.
class MWMenuManagerImpl : public QObject {
    Q_OBJECT
public:
    MWMenuManagerImpl(QObject* parent, QMenuBar* menuBar);

    // The existing menu of that name, or a new one placed right after
    // `afterSysName` (after "mwmenu_file" when that is unknown).
    QMenu* createTopLevelMenu(const QString& sysName, const QString& title, const QString& afterSysName);
    QMenu* getTopLevelMenu(const QString& sysName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* menuBar;
    QList<QMenu*> menus;
};

} // namespace Gix
