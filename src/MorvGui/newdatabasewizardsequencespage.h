#pragma once

#include <QStringList>
#include <QWizardPage>

class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace Gix {

class NewDatabaseWizard;
class NewDatabaseWizardSequencesPageListItem;

// Lists the FASTA files of the new database, each with its alias.
class NewDatabaseWizardSequencesPage : public QWizardPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardSequencesPage(NewDatabaseWizard* wizard);

    // At least one file listed.
    bool isComplete() const override;
    // Rebuilds the settings' chromosome inputs from the list, in list order.
    bool validatePage() override;

    // Appends each path, aliased by its file name up to the first '.'.
    void addFiles(const QStringList& paths);
    QListWidget* list() const { return listWidget; }

private Q_SLOTS:
    void sl_addFileClicked();
    void sl_removeFileClicked();
    void sl_editFileClicked();
    void sl_itemActivated(QListWidgetItem* item);

private:
    void editAlias(NewDatabaseWizardSequencesPageListItem* item);

    NewDatabaseWizard* databaseWizard;
    QListWidget* listWidget;
    QToolButton* addButton;
    QToolButton* removeButton;
    QToolButton* editButton;
};

} // namespace Gix
