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
// is the commit page: no way back while or after the session is created;
// the progress page opens the way back after a failure.
//
// The SNP format follows the files listed: "VCF4" when every file is VCF
// (by its head, else by a .vcf or .vcf.gz name), "Simple SNP format"
// otherwise. A format the user chose stays until the list changes again.
class StartupWizardNewSessionPage : public QWizardPage {
    Q_OBJECT
public:
    explicit StartupWizardNewSessionPage(StartupWizard* wizard);

    void initializePage() override;
    // Database, session file and name given, and at least one SNP file.
    bool isComplete() const override;
    // Appends ".morvs" to a typed session file name that does not end with
    // it (of any case; "x.db" becomes "x.db.morvs", so that the file
    // dialogs' filter and the file kind guess find it); a path picked in the
    // save dialog stays as picked. Then refuses a session file
    // that is the chosen genome database, and asks before an existing session
    // file that the user did not confirm in the save dialog is replaced; No
    // keeps the file and stays here.
    bool validatePage() override;

    // Take the paths the file dialogs returned.
    void setChosenSessionFile(const QString& path);
    void setChosenDatabaseFile(const QString& path);
    // Lists each path not yet listed.
    void addSnpFiles(const QStringList& paths);
    void removeSelectedSnpFiles();
    // Unless a session file is given already: NAME.morvs in the folder of
    // `snpPath`, NAME being its file name without ".gz" and the last
    // suffix; NAME-2.morvs and on when that exists, so that nothing is
    // replaced unasked.
    void proposeSessionFileBeside(const QString& snpPath);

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
    // The last entry of the recent-database list whose file exists, or none.
    void selectMostRecentDatabase();
    void guessSnpFormat();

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
