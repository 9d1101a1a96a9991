#pragma once

#include <QMenu>
#include <QStringList>

#include <functional>

namespace Gix {

// File > Recent sessions: the last sessions opened or created, most recent
// first, rebuilt from the settings each time it opens. The settings keep the
// list oldest first, each path once, with empty entries where a run ended
// without a session; the startup wizard reads the same list.
class RecentSessionsMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kShownSessions = 10;

    // `openSession` receives the path of a chosen entry.
    RecentSessionsMenu(QWidget* parent, std::function<void(const QString&)> openSession);

    // The stored paths, most recent first, at most `limit`.
    static QStringList mostRecentFirst(int limit);
    // Moves `path` to the most recent place, adding it when absent.
    static void noteOpened(const QString& path);

private:
    void rebuild();

    std::function<void(const QString&)> openSession;
};

} // namespace Gix
