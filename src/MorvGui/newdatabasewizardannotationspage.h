#pragma once

#include <QStringList>
#include <QWizardPage>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Gix {

class NewDatabaseWizard;

// Pairs annotation files with the chromosome inputs by the sequence name in
// each file's header. Its Create button starts the creation, so it is the
// commit page: no way back from the progress page.
class NewDatabaseWizardAnnotationsPage : public QWizardPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardAnnotationsPage(NewDatabaseWizard* wizard);

    // Rebuilds the tree from the settings.
    void initializePage() override;
    // Asks before an existing database file that the user did not confirm
    // in the save dialog is replaced; No keeps the file and stays here.
    bool validatePage() override;

    // Reads each file's header and pairs it, reporting the files that
    // cannot be read or paired in a message box; those are not added.
    void addFiles(const QStringList& paths);
    // Removes the current item: a file, or an alias with all its files, from
    // the tree and from the inputs that would import them.
    void removeCurrentItem();
    QTreeWidget* tree() const { return treeWidget; }

private Q_SLOTS:
    void sl_addFileClicked();
    void sl_removeFileClicked();

private:
    void addToTree(const QString& alias, const QString& urlText);

    NewDatabaseWizard* databaseWizard;
    QTreeWidget* treeWidget;
    QToolButton* addButton;
    QToolButton* removeButton;
};

} // namespace Gix
