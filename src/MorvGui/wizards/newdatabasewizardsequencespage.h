#pragma once

#include <QSet>
#include <QStringList>
#include <QWizardPage>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace Gix {

class NewDatabaseWizard;
class NewDatabaseWizardSequencesPageListItem;
class Task;

// Lists the FASTA files of the new database. Each added file is scanned in
// the background for its records: a file of one record is one chromosome,
// named by its alias; a file of several has a chromosome per record, named
// by the header. Names that two chromosomes would share, and files that
// cannot be read, are shown on the page and keep Next disabled, since the
// creation would fail on them.
class NewDatabaseWizardSequencesPage : public QWizardPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardSequencesPage(NewDatabaseWizard* wizard);

    // At least one file listed, every scan finished without an error, and
    // every chromosome name given once.
    bool isComplete() const override;
    // Rebuilds the settings' chromosome inputs from the list, in list order,
    // and hands the wizard the names of the files of several records.
    bool validatePage() override;

    // Appends each path, aliased by its file name up to the first '.', and
    // starts reading its records.
    void addFiles(const QStringList& paths);
    QListWidget* list() const { return listWidget; }
    // What keeps Next disabled once the scans are done; empty when nothing does.
    QString problemText() const;

private Q_SLOTS:
    void sl_addFileClicked();
    void sl_removeFileClicked();
    void sl_editFileClicked();
    void sl_itemActivated(QListWidgetItem* item);

private:
    void startScan(NewDatabaseWizardSequencesPageListItem* item);
    void onScanFinished(Task* task);
    NewDatabaseWizardSequencesPageListItem* itemScannedBy(const Task* task) const;
    NewDatabaseWizardSequencesPageListItem* itemAt(int row) const;
    void editAlias(NewDatabaseWizardSequencesPageListItem* item);
    // What the creation would fail on among the scanned files: a file listed
    // twice, a chromosome without a name, a name two chromosomes would share;
    // and files that could not be read. Adds the items concerned to `flagged`.
    QStringList findProblems(QSet<NewDatabaseWizardSequencesPageListItem*>& flagged) const;
    // Flags the items of the problems and shows them; then re-evaluates completeness.
    void updateProblems();
    void updateEditButton();

    NewDatabaseWizard* databaseWizard;
    QListWidget* listWidget;
    QToolButton* addButton;
    QToolButton* removeButton;
    QToolButton* editButton;
    QLabel* problemLabel;
    QStringList problems;
};

} // namespace Gix
