#pragma once

#include <QStringList>
#include <QWizardPage>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;

namespace Gix {

class StartupWizard;

// Gathers the settings of a new session. Its Next starts the creation, so it
// is the commit page: no way back while or after the session is created.
class StartupWizardNewSessionPage : public QWizardPage {
    Q_OBJECT
public:
    explicit StartupWizardNewSessionPage(StartupWizard* wizard);

    void initializePage() override;
    // Database, session file and name given, and at least one SNP file.
    bool isComplete() const override;
    // Refuses a session file that is the chosen genome database, and asks
    // before an existing session file that the user did not confirm in the
    // save dialog is replaced; No keeps the file and stays here.
    bool validatePage() override;

    // Take the paths the file dialogs returned.
    void setChosenSessionFile(const QString& path);
    void setChosenDatabaseFile(const QString& path);
    // Lists each path not yet listed.
    void addSnpFiles(const QStringList& paths);
    void removeSelectedSnpFiles();

private Q_SLOTS:
    void updateComponents();
    void sl_sessionFileClicked();
    void sl_databaseFileClicked();
    void sl_snpFileClicked();
    void sl_snpMenuRequested();
    void sl_removeSelectedSnpFiles();
    void sl_selectedSnpsChanged();

private:
    QStringList listedSnpFiles() const;

    StartupWizard* startupWizard;
    QLineEdit* sessionNameEdit;
    QLineEdit* sessionFileEdit;
    QToolButton* sessionFileButton;
    QComboBox* dbCombo;
    QToolButton* dbFileButton;
    QListWidget* snpList;
    QToolButton* snpButton;
    QComboBox* snpFormatsBox;
    QMenu* snpMenu;
    QAction* removeSnpAction;
};

} // namespace Gix
