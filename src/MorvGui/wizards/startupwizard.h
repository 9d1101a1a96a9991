#pragma once

#include <QString>
#include <QStringList>
#include <QWizard>

#include "MorvCore/createsessionsettings.h"

namespace Gix {

// Opens a session: a new one created over two more pages, a session file,
// or a recently used session. When accepted, and not after a failed
// creation, it registers a LoadSessionTask for the settings' session URL;
// a failed load is shown in a message box over the wizard's parent.
class StartupWizard : public QWizard {
    Q_OBJECT
public:
    enum PageId { FirstPageId = 0, NewSessionPageId = 1, TaskProgressPageId = 2 };

    explicit StartupWizard(QWidget* parent = nullptr);

    // Shared by all pages; its session URL is also the chosen existing session.
    CreateSessionSettings& settings() { return sessionSettings; }
    // The session path the user picked in the save dialog, which asked about
    // an existing file already; empty when the path was typed.
    QString confirmedSessionPath() const { return confirmedPath; }
    void setConfirmedSessionPath(const QString& path) { confirmedPath = path; }
    // Set when the creation failed or was canceled: closing the wizard then,
    // with Finish too, does not count as accepted. A new try clears it.
    void setCreationFailed(bool failed) { creationFailed = failed; }

    // Before exec(): stands on the new-session page (Back leads to the first
    // page) with `snpFiles` listed, their format guessed, a session file
    // proposed beside the first of them and the known genome database
    // chosen. For files handed over on the command line or dropped.
    void startNewSessionWith(const QStringList& snpFiles);

    // Turns an accept after a failed creation into a reject, and starts the
    // load after an accept.
    void done(int result) override;

    // Registers a LoadSessionTask for `sessionUrl`; when it fails, its error
    // is shown in a message box over `boxParent` (which may be gone by then).
    static void loadSession(const QString& sessionUrl, QWidget* boxParent);

private:

    CreateSessionSettings sessionSettings;
    QString confirmedPath;
    bool creationFailed = false;
};

} // namespace Gix
