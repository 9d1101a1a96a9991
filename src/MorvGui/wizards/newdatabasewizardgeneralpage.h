#pragma once

#include <QWizardPage>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Gix {

class NewDatabaseWizard;

// Asks for the file the new database is written to.
class NewDatabaseWizardGeneralPage : public QWizardPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardGeneralPage(NewDatabaseWizard* wizard);

    // A non-empty text that is a local file path.
    bool isComplete() const override;
    // Appends ".morvdb" to a typed location that does not end with it (of
    // any case; "x.db" becomes "x.db.morvdb", so that the file dialogs'
    // filter and the file kind guess find it); a path picked in the save
    // dialog stays as picked. Then stores it as the database URL.
    bool validatePage() override;

    // Takes a path the save dialog returned: it becomes the location, and
    // counts as confirmed for replacing an existing file.
    void setChosenLocation(const QString& path);
    // Unless a location is given already: NAME.morvdb beside `fastaPath`,
    // NAME being its file name without ".gz" and the last suffix, or
    // NAME-2.morvdb and on when that exists; the page says it proposed it
    // until the user edits it.
    void proposeLocationBeside(const QString& fastaPath);

private Q_SLOTS:
    void sl_selectFileClicked();
    void sl_locationChanged();

private:
    NewDatabaseWizard* databaseWizard;
    QLineEdit* locationEdit;
    QToolButton* locationButton;
    QLabel* proposalLabel;
};

} // namespace Gix
