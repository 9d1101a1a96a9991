/*
 * Collects annotation files, checks each as it is added, and sorts them into the creation
 * settings: onto one input, or into the list shared by all chromosomes. The page's own file list
 * is the source, and pairFiles derives both the settings and the tree from it. It runs on entry,
 * after adding and after removing, so a change of the inputs on an earlier page is picked up. A
 * file matching no chromosome keeps the page incomplete, and the overwrite question comes last, on
 * leaving.
 */
#include "MorvGui/wizards/newdatabasewizardannotationspage.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QSet>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <utility>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/morvgeneformatreader.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/wizards/newdatabasewizardsequencespagelistitem.h"
#include "MorvGui/wizards/overwritequestion.h"
#include "MorvGui/wizards/wizardtoolbutton.h"

namespace Gix {

namespace {

const QLatin1String kDirDomain("annotations");
// A file item's URL text; a group item's placement kind.
constexpr int kUrlRole = Qt::UserRole;
constexpr int kGroupKindRole = Qt::UserRole + 1;

QString errorTitle() {
    return QCoreApplication::translate("L10N", "Error!");
}

} // namespace

NewDatabaseWizardAnnotationsPage::NewDatabaseWizardAnnotationsPage(NewDatabaseWizard* wizard)
    : QWizardPage(wizard), databaseWizard(wizard) {
    setTitle(NewDatabaseWizard::tr("Creating new database"));
    setSubTitle(tr("Select files with annotations"));
    // On a commit page QWizard shows the Commit button in place of Next, and Back is disabled on
    // the page that follows.
    setCommitPage(true);
    // Back from a failed creation it is no commit page for a while.
    setButtonText(QWizard::CommitButton, tr("Create"));
    setButtonText(QWizard::NextButton, tr("Create"));
    resize(532, 297);

    auto* layout = new QGridLayout(this);
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setHeaderHidden(true);
    // The tree spans three rows: the buttons take the first two beside it, and the expanding
    // spacer in the third pushes them to the top.
    layout->addWidget(treeWidget, 0, 0, 3, 1);
    addButton = WizardToolButton::create(this, "addButton", QKeySequence(QStringLiteral("+")), ":/morv/images/add_32.png");
    removeButton =
        WizardToolButton::create(this, "removeButton", QKeySequence(QStringLiteral("-")), ":/morv/images/remove_32.png");
    layout->addWidget(addButton, 0, 1);
    layout->addWidget(removeButton, 1, 1);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    connect(addButton, &QToolButton::clicked, this, &NewDatabaseWizardAnnotationsPage::sl_addFileClicked);
    connect(removeButton, &QToolButton::clicked, this, &NewDatabaseWizardAnnotationsPage::sl_removeFileClicked);
}

// Files listed on an earlier visit are paired again first, as the inputs may have changed since.
// The waiting files are read only now because readAnnotationFile matches a gene file against the
// inputs, which have to be known by then.
void NewDatabaseWizardAnnotationsPage::initializePage() {
    pairFiles();
    if (!filesToAddOnEntry.isEmpty()) {
        // Emptied before the reading starts, so a later visit neither adds these files again nor
        // repeats the messages about those that failed.
        const QStringList paths = std::exchange(filesToAddOnEntry, QStringList());
        addFiles(paths);
    }
}

void NewDatabaseWizardAnnotationsPage::addFilesOnEntry(const QStringList& paths) {
    filesToAddOnEntry.append(paths);
}

bool NewDatabaseWizardAnnotationsPage::isComplete() const {
    return !unmatchedFiles;
}

// False keeps the wizard on this page. The path confirmed in the save dialog goes along because
// that dialog has asked about an existing file already; for a typed path it is empty.
bool NewDatabaseWizardAnnotationsPage::validatePage() {
    const GUrl& databaseUrl = databaseWizard->settings().databaseUrl;
    return OverwriteQuestion::allowsReplacing(this, databaseUrl.getURLString(), databaseWizard->confirmedLocation());
}

// A file that fails its checks has been reported by readAnnotationFile and is skipped, while the
// rest go on. Pairing runs once, after the last file, so the tree is not rebuilt for each.
void NewDatabaseWizardAnnotationsPage::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        AnnotationFile file;
        if (!readAnnotationFile(path, file)) {
            continue;
        }
        const bool listed = std::any_of(files.cbegin(), files.cend(),
                                        [&file](const AnnotationFile& each) { return each.url == file.url; });
        // A file added twice would import its genes twice.
        if (!listed) {
            files.append(file);
        }
    }
    pairFiles();
}

// Fills in the URL, the format and, for a gene file, the sequence name from its header. On false
// the user has been told why and `file` may be half filled, so the caller must drop it.
bool NewDatabaseWizardAnnotationsPage::readAnnotationFile(const QString& path, AnnotationFile& file) {
    file.url = GUrl(path);
    // The adapter could tell only that it found no way to read it.
    if (file.url.isLocalFile() && !QFileInfo::exists(path)) {
        QMessageBox::critical(this, errorTitle(), tr("No such file: %1").arg(path));
        return false;
    }
    GixOpStatusImpl os;
    // Detection falls back on the name of a file it cannot read: the
    // reason it cannot is worth telling now, not at the end of the creation.
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(file.url, os));
    if (adapter == nullptr) {
        QMessageBox::critical(this, errorTitle(), os.getError());
        return false;
    }
    // Opened only as a probe, and released before the detection and the gene reader go to the URL
    // themselves.
    adapter.reset();
    file.format = AnnotationFormats::detect(file.url);
    if (file.format == AnnotationFormat::Unknown) {
        QMessageBox::critical(this, errorTitle(),
                              tr("%1 is no annotation file: expected the gene format, GTF, GFF3 or BED").arg(path));
        return false;
    }
    if (file.format != AnnotationFormat::MorvGene) {
        return true;
    }
    const GeneHeader header = MorvGeneFormatReader::readGeneHeader(file.url, os);
    if (os.hasError()) {
        QMessageBox::critical(this, errorTitle(), os.getError());
        return false;
    }
    // Has to be set before placementOf is asked, which matches a gene file by this name.
    file.headerName = header.sequenceName;
    if (placementOf(file).kind == Placement::Unmatched) {
        QMessageBox::critical(this, errorTitle(),
                              tr("Failed to map file with annotations to sequence %1").arg(path) + QLatin1Char('\n') +
                                  tr("It annotates %1, which none of the FASTA files holds.").arg(file.headerName));
        return false;
    }
    return true;
}

// A gene file pairs with the alias of a file of one record: the alias of a
// file of several names no chromosome.
NewDatabaseWizardAnnotationsPage::Placement NewDatabaseWizardAnnotationsPage::placementOf(
    const AnnotationFile& file) const {
    if (file.format != AnnotationFormat::MorvGene) {
        return Placement{Placement::ByRecords, -1};
    }
    const QList<ChromosomeInput>& inputs = databaseWizard->settings().inputs;
    const QHash<QString, QStringList>& headerNamed = databaseWizard->headerNamedChromosomes();
    // The name as it stands first, then as the import would match it ("2"
    // for "chr2").
    for (const QString& name : ChromosomeNameResolver::variantsOf(file.headerName)) {
        // Each name is tried on the aliases and then on the record names before the next, looser
        // one gets its turn. With the header name "chr2" and a one-record input aliased "2", the
        // round for "chr2" finds nothing and the round for "2" returns OnInput with that input's
        // index.
        for (int index = 0; index < inputs.size(); ++index) {
            const ChromosomeInput& input = inputs.at(index);
            if (input.alias == name && !headerNamed.contains(input.fastaUrl.getURLString())) {
                return Placement{Placement::OnInput, index};
            }
        }
        for (const QStringList& names : headerNamed) {
            if (names.contains(name)) {
                return Placement{Placement::ByHeader, -1};
            }
        }
    }
    return Placement{Placement::Unmatched, -1};
}

// Places every file from scratch. The lists are cleared first, or a second call would enter each
// file twice. With a one-record input aliased "2", a gene file for "2" lands on that input and a
// GTF file in the shared list, and unmatchedFiles stays false.
void NewDatabaseWizardAnnotationsPage::pairFiles() {
    CreateDatabaseSettings& settings = databaseWizard->settings();
    for (ChromosomeInput& input : settings.inputs) {
        input.annotationUrls.clear();
    }
    settings.annotationUrls.clear();
    unmatchedFiles = false;
    for (const AnnotationFile& file : std::as_const(files)) {
        const Placement placement = placementOf(file);
        switch (placement.kind) {
            case Placement::OnInput:
                settings.inputs[placement.inputIndex].annotationUrls.append(file.url);
                break;
            case Placement::ByHeader:
            case Placement::ByRecords:
                settings.annotationUrls.append(file.url);
                break;
            case Placement::Unmatched:
                // The file enters neither list. Adding refuses such files, but one accepted
                // earlier gets here when its chromosome has since left the inputs or been renamed.
                unmatchedFiles = true;
                break;
        }
    }
    rebuildTree();
    // Makes QWizard ask isComplete again, so it must follow the update of unmatchedFiles.
    Q_EMIT completeChanged();
}

// Asks placementOf again, against the inputs pairFiles has just used, so the tree agrees with the
// settings. Clearing deletes the items: no item pointer may be kept across a call.
void NewDatabaseWizardAnnotationsPage::rebuildTree() {
    treeWidget->clear();
    const QList<ChromosomeInput>& inputs = databaseWizard->settings().inputs;
    for (const AnnotationFile& file : std::as_const(files)) {
        const Placement placement = placementOf(file);
        QString urlText = file.url.getURLString();
        QTreeWidgetItem* group = nullptr;
        switch (placement.kind) {
            case Placement::OnInput:
                group = groupItem(inputs.at(placement.inputIndex).alias, placement.kind);
                break;
            case Placement::ByHeader:
                group = groupItem(file.headerName, placement.kind);
                break;
            case Placement::ByRecords:
                group = groupItem(tr("All chromosomes (records name their chromosome)"), placement.kind);
                // Both values go into a single arg call: with two chained calls, a "%2" within the
                // file's own name would be replaced as well.
                urlText = QStringLiteral("%1 (%2)").arg(urlText, AnnotationFormats::formatName(file.format));
                break;
            case Placement::Unmatched:
                group = groupItem(tr("Matching no chromosome: remove to go on"), placement.kind);
                urlText = tr("%1 (annotates %2)").arg(urlText, file.headerName);
                break;
        }
        auto* child = new QTreeWidgetItem(group, QStringList{urlText});
        // The visible text may carry a format or a sequence name, so removal finds the file by the
        // bare URL text kept here.
        child->setData(0, kUrlRole, file.url.getURLString());
        child->setToolTip(0, file.url.getURLString());
        child->setForeground(0, group->foreground(0));
        group->setExpanded(true);
    }
}

// Returns the group of that title and kind, making it on first use; the tree owns it. The kind is
// compared too, as an alias worded like one of the fixed titles would otherwise share that group.
QTreeWidgetItem* NewDatabaseWizardAnnotationsPage::groupItem(const QString& title, Placement::Kind kind) {
    for (int row = 0; row < treeWidget->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = treeWidget->topLevelItem(row);
        if (item->text(0) == title && item->data(0, kGroupKindRole).toInt() == kind) {
            return item;
        }
    }
    auto* item = new QTreeWidgetItem(treeWidget, QStringList{title});
    item->setData(0, kGroupKindRole, static_cast<int>(kind));
    if (kind == Placement::Unmatched) {
        item->setForeground(0, QBrush(NewDatabaseWizardSequencesPageListItem::flaggedColor()));
    }
    return item;
}

// A file item removes its file, a group item all files below it. The URL texts are gathered before
// anything changes, since pairFiles deletes the items while rebuilding the tree. Without a current
// item nothing happens.
void NewDatabaseWizardAnnotationsPage::removeCurrentItem() {
    QTreeWidgetItem* item = treeWidget->currentItem();
    if (item == nullptr) {
        return;
    }
    QSet<QString> removed;
    if (item->parent() != nullptr) {
        removed.insert(item->data(0, kUrlRole).toString());
    } else {
        for (int row = 0; row < item->childCount(); ++row) {
            removed.insert(item->child(row)->data(0, kUrlRole).toString());
        }
    }
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&removed](const AnnotationFile& file) {
                                   return removed.contains(file.url.getURLString());
                               }),
                files.end());
    pairFiles();
}

void NewDatabaseWizardAnnotationsPage::sl_addFileClicked() {
    LastUsedDirHelper dirHelper(kDirDomain);
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Select annotations files"), dirHelper.dir,
                                                            AnnotationFormats::fileDialogFilter());
    if (paths.isEmpty()) {
        return;
    }
    // Reached only when files were picked: a cancelled dialog returns earlier and leaves the
    // helper, the list and the pairing as they were.
    dirHelper.url = paths.last();
    addFiles(paths);
}

void NewDatabaseWizardAnnotationsPage::sl_removeFileClicked() {
    removeCurrentItem();
}

} // namespace Gix
