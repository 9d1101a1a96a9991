#pragma once

#include <QWizardPage>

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
    // Stores the location as the database URL.
    bool validatePage() override;

    // Takes a path the save dialog returned: it becomes the location, and
    // counts as confirmed for replacing an existing file.
    void setChosenLocation(const QString& path);

private Q_SLOTS:
    void sl_selectFileClicked();
    void sl_locationChanged();

private:
    NewDatabaseWizard* databaseWizard;
    QLineEdit* locationEdit;
    QToolButton* locationButton;
};

} // namespace Gix
