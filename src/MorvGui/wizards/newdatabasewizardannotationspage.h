#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWizardPage>

#include "GixCore/globals/gurl.h"
#include "MorvFormat/annotationformat.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Gix {

class NewDatabaseWizard;

// Lists the annotation files of the new database. A GTF, GFF3 or BED file
// names the chromosome of each record itself and is imported once every
// sequence is stored. A gene format file annotates the one chromosome its
// header names: it joins the input of that alias, or, when a FASTA file of
// several records holds the chromosome, is imported after the sequences
// too. Its Create button starts the creation, so it is the commit page: no
// way back from the progress page.
//
// The page keeps the files the user added and pairs them with the inputs on
// entry and after every change, so that going Back to the sequences and
// forth again follows what changed there. A gene file whose chromosome has
// gone is shown under its own item and keeps Create disabled until removed.
class NewDatabaseWizardAnnotationsPage : public QWizardPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardAnnotationsPage(NewDatabaseWizard* wizard);

    // Pairs the files with the current inputs and rebuilds the tree; adds
    // those waiting for the entry.
    void initializePage() override;
    // Unless a gene file matches no chromosome.
    bool isComplete() const override;
    // Asks before an existing database file that the user did not confirm
    // in the save dialog is replaced; No keeps the file and stays here.
    bool validatePage() override;

    // Tells each file's format (and a gene file's chromosome) and adds it,
    // reporting the files that cannot be read or paired in a message box;
    // those are not added, nor a file listed already.
    void addFiles(const QStringList& paths);
    // Adds the files as addFiles does when the page is entered next, once
    // the gene files have the chromosomes to pair with; its message boxes
    // then go over the shown wizard.
    void addFilesOnEntry(const QStringList& paths);
    // Removes the current item: a file, or a group with all its files, from
    // the tree and from what the creation would import.
    void removeCurrentItem();
    QTreeWidget* tree() const { return treeWidget; }

private Q_SLOTS:
    void sl_addFileClicked();
    void sl_removeFileClicked();

private:
    struct AnnotationFile {
        GUrl url;
        AnnotationFormat format = AnnotationFormat::Unknown;
        // A gene format file's chromosome.
        QString headerName;
    };
    // Where a file goes: onto an input of that alias, or among the files
    // imported after the sequences (by its header, or record by record).
    struct Placement {
        enum Kind { OnInput, ByHeader, ByRecords, Unmatched };
        Kind kind = Unmatched;
        int inputIndex = -1;
    };

    // False, with the reason shown to the user, when the file cannot be added.
    bool readAnnotationFile(const QString& path, AnnotationFile& file);
    Placement placementOf(const AnnotationFile& file) const;
    // Writes the files into the settings and rebuilds the tree from them.
    void pairFiles();
    void rebuildTree();
    QTreeWidgetItem* groupItem(const QString& title, Placement::Kind kind);

    NewDatabaseWizard* databaseWizard;
    QTreeWidget* treeWidget;
    QToolButton* addButton;
    QToolButton* removeButton;
    // In the order added.
    QList<AnnotationFile> files;
    QStringList filesToAddOnEntry;
    bool unmatchedFiles = false;
};

} // namespace Gix
