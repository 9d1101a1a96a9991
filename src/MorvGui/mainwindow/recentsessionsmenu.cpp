/*
 * Lists recently used sessions in a menu and maintains the stored list behind it. noteOpened()
 * writes paths with the newest last, mostRecentFirst() reads them from the end, and rebuild()
 * turns the result into entries each time the menu opens. A chosen entry hands its path to the
 * `openSession` callback.
 */
#include "MorvGui/mainwindow/recentsessionsmenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "MorvGui/mainwindow/recentfileskeys.h"

namespace Gix {

namespace {

constexpr int kAcceleratedEntries = 9;

} // namespace

RecentSessionsMenu::RecentSessionsMenu(QWidget* parent, std::function<void(const QString&)> openSession)
    : QMenu(tr("Recent sessions"), parent), openSession(std::move(openSession)) {
    setObjectName(QStringLiteral("mwmenu_recent_sessions"));
    // The entries show file names; the tooltip says which folder.
    setToolTipsVisible(true);
    // Read when it opens: the list changes with every session opened.
    connect(this, &QMenu::aboutToShow, this, &RecentSessionsMenu::rebuild);
}

QStringList RecentSessionsMenu::mostRecentFirst(int limit) {
    Settings* settings = AppContext::instance->getSettings();
    const QStringList stored = settings == nullptr ? QStringList() : settings->getValue(RecentFilesKeys::kSessions).toStringList();
    QStringList recent;
    // Empty entries are skipped and don't count towards the limit: stored "", "a", "b", "c" with
    // limit 2 gives "c", "b". A limit of 0 gives an empty list.
    for (auto it = stored.crbegin(); it != stored.crend() && recent.size() < limit; ++it) {
        if (!it->isEmpty()) {
            recent.append(*it);
        }
    }
    return recent;
}

void RecentSessionsMenu::noteOpened(const QString& path) {
    Settings* settings = AppContext::instance->getSettings();
    if (settings == nullptr || path.isEmpty()) {
        return;
    }
    QStringList stored = settings->getValue(RecentFilesKeys::kSessions).toStringList();
    // The path is already the most recent, so the settings need no write.
    if (!stored.isEmpty() && stored.constLast() == path) {
        return;
    }
    // Removing before appending keeps each path once: "a", "b", "c" becomes "b", "c", "a" when "a"
    // is opened.
    stored.removeAll(path);
    stored.append(path);
    settings->setValue(RecentFilesKeys::kSessions, stored);
}

void RecentSessionsMenu::rebuild() {
    clear();
    const QStringList recent = mostRecentFirst(kShownSessions);
    if (recent.isEmpty()) {
        addAction(tr("No recent sessions"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString& path = recent.at(i);
        const QFileInfo file(path);
        // Index 8 gives "&9" with a mnemonic; index 9 gives a plain "10".
        const QString number = i < kAcceleratedEntries ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
        QAction* entry = addAction(number + QLatin1Char(' ') + file.fileName());
        // A missing file stays listed, greyed, so the user sees where it was.
        const bool exists = file.exists();
        entry->setEnabled(exists);
        entry->setToolTip(exists ? QDir::toNativeSeparators(path)
                                 : tr("%1 (missing)").arg(QDir::toNativeSeparators(path)));
        // The path is captured by value, since `recent` is gone by the time the entry is
        // triggered.
        connect(entry, &QAction::triggered, this, [this, path] { openSession(path); });
    }
}

} // namespace Gix
