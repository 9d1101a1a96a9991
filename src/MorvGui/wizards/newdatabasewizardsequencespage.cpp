/*
 * Keeps a list of FASTA files, scans each in a background task and works out whether their
 * chromosome names can go into one database. addFiles puts an item in the list and starts its
 * scan; onScanFinished stores the outcome in the item. Adding, finishing, removing and renaming
 * all end in updateProblems, which recomputes the problem list from the items and makes the wizard
 * ask isComplete again. validatePage then turns the items into the settings' inputs. The items are
 * the only store of aliases and scan results, and tasks are matched to them by pointer.
 */
#include "MorvGui/wizards/newdatabasewizardsequencespage.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPalette>
#include <QSet>
#include <QSpacerItem>
#include <QToolButton>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskscheduler.h"
#include "GixFormat/fasta/scanfastarecordstask.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/wizards/newdatabasewizardsequencespagelistitem.h"
#include "MorvGui/wizards/wizardtoolbutton.h"

namespace Gix {

namespace {

const QLatin1String kDirDomain("sequences");
// Beyond a few lines the label would crowd out the list; the flagged items show the rest.
constexpr int kProblemsShown = 4;

} // namespace

NewDatabaseWizardSequencesPage::NewDatabaseWizardSequencesPage(NewDatabaseWizard* wizard)
    : QWizardPage(wizard), databaseWizard(wizard) {
    setTitle(NewDatabaseWizard::tr("Creating new database"));
    setSubTitle(tr("Select FASTA files with sequences and setup aliases"));
    resize(529, 377);

    auto* layout = new QGridLayout(this);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    // Selected and current item differ in this mode: removing acts on every selected item, editing
    // on the current one alone.
    listWidget->setSelectionMode(QAbstractItemView::MultiSelection);
    // An error names its file with the whole path: wrapped, it shows whole.
    listWidget->setWordWrap(true);
    listWidget->setResizeMode(QListView::Adjust);
    layout->addWidget(listWidget, 0, 0, 4, 1);
    addButton = WizardToolButton::create(this, "addButton", QKeySequence(QStringLiteral("+")), ":/morv/images/add_32.png");
    removeButton =
        WizardToolButton::create(this, "removeButton", QKeySequence(QStringLiteral("-")), ":/morv/images/remove_32.png");
    editButton = WizardToolButton::create(this, "editButton", QKeySequence(Qt::Key_F2), ":/morv/images/edit_32.png");
    editButton->setEnabled(false);
    layout->addWidget(addButton, 0, 1);
    layout->addWidget(removeButton, 1, 1);
    layout->addWidget(editButton, 2, 1);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("problemLabel"));
    problemLabel->setWordWrap(true);
    problemLabel->setVisible(false);
    QPalette problemPalette = problemLabel->palette();
    problemPalette.setColor(QPalette::WindowText, NewDatabaseWizardSequencesPageListItem::flaggedColor());
    problemLabel->setPalette(problemPalette);
    layout->addWidget(problemLabel, 4, 0, 1, 2);

    connect(addButton, &QToolButton::clicked, this, &NewDatabaseWizardSequencesPage::sl_addFileClicked);
    connect(removeButton, &QToolButton::clicked, this, &NewDatabaseWizardSequencesPage::sl_removeFileClicked);
    connect(editButton, &QToolButton::clicked, this, &NewDatabaseWizardSequencesPage::sl_editFileClicked);
    connect(listWidget, &QListWidget::itemActivated, this, &NewDatabaseWizardSequencesPage::sl_itemActivated);
    connect(listWidget, &QListWidget::currentItemChanged, this, &NewDatabaseWizardSequencesPage::updateEditButton);
}

bool NewDatabaseWizardSequencesPage::isComplete() const {
    // Problems alone are not enough: findProblems skips a file still being scanned, so the loop
    // below has to hold Next back until its names are known.
    if (listWidget->count() == 0 || !problems.isEmpty()) {
        return false;
    }
    for (int row = 0; row < listWidget->count(); ++row) {
        if (!itemAt(row)->isScanned()) {
            return false;
        }
    }
    return true;
}

bool NewDatabaseWizardSequencesPage::validatePage() {
    CreateDatabaseSettings& settings = databaseWizard->settings();
    // The page can be left forward more than once; without this, going Back and Next again would
    // append every input a second time.
    settings.inputs.clear();
    QHash<QString, QStringList> headerNamed;
    for (int row = 0; row < listWidget->count(); ++row) {
        const NewDatabaseWizardSequencesPageListItem* item = itemAt(row);
        // The annotations page pairs the gene files with the inputs on entry.
        settings.inputs.append(ChromosomeInput{item->alias(), item->fastaUrl(), {}});
        // Only these files go into the map; a file of one record is fully described by the alias
        // in its input. Keys are URL strings, and a URL listed twice is a problem that keeps Next
        // disabled.
        if (item->holdsSeveralChromosomes()) {
            headerNamed.insert(item->fastaUrl().getURLString(), item->chromosomeNames());
        }
    }
    databaseWizard->setHeaderNamedChromosomes(headerNamed);
    return true;
}

void NewDatabaseWizardSequencesPage::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const GUrl url(path);
        // The alias ends at the first dot, so "chr1.fa.gz" gives "chr1". A name such as ".fa"
        // gives an empty alias, which findProblems reports once the file is scanned.
        auto* item = new NewDatabaseWizardSequencesPageListItem(url, url.fileName().section(QLatin1Char('.'), 0, 0));
        // The item has to be in the list before its scan starts, because itemScannedBy finds it
        // there.
        listWidget->addItem(item);
        startScan(item);
    }
    // Needed even though no scan has finished yet: it disables Next for the new files and picks up
    // an error that startScan set at once.
    updateProblems();
}

QString NewDatabaseWizardSequencesPage::problemText() const {
    return problemLabel->text();
}

void NewDatabaseWizardSequencesPage::startScan(NewDatabaseWizardSequencesPageListItem* item) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    RECOVERY_CHECK_EXT(scheduler != nullptr, QStringLiteral("No task scheduler to read FASTA headers"),
                       item->setScanError(tr("Cannot read the file")), );
    auto* task = new ScanFastaRecordsTask(item->fastaUrl());
    // Set before the task is registered, so that its first signal already finds the item.
    item->setScanTask(task);
    // The page may go before the task, the task before the page: each
    // connection ends with either, and the item is looked up anew.
    connect(task, &Task::si_progressChanged, this, [this, task] {
        if (NewDatabaseWizardSequencesPageListItem* scanned = itemScannedBy(task)) {
            scanned->setScanProgress(task->getProgress());
        }
    });
    connect(task, &Task::si_stateChanged, this, [this, task] {
        // The signal comes for each change of state; only the finished one carries a result.
        if (task->isFinished()) {
            onScanFinished(task);
        }
    });
    // Registered last, with both connections in place, so that no change of state is missed.
    scheduler->registerTopLevelTask(task);
}

// The scheduler deletes the task after this: its names are copied now.
void NewDatabaseWizardSequencesPage::onScanFinished(Task* task) {
    NewDatabaseWizardSequencesPageListItem* item = itemScannedBy(task);
    // The item was removed while its task was still running, so the result has no place to go.
    if (item == nullptr) {
        return;
    }
    // Cleared before anything else, so that the item keeps no pointer to a task about to be
    // deleted.
    item->setScanTask(nullptr);
    // An error is looked at before cancellation, so a task that has both shows its error text.
    if (task->hasError()) {
        item->setScanError(task->getError());
    } else if (task->isCanceled()) {
        item->setScanError(tr("Reading the chromosome names was canceled"));
    } else {
        // The cast holds because startScan connects this handler to ScanFastaRecordsTask objects
        // only.
        item->setScanResult(static_cast<ScanFastaRecordsTask*>(task)->getRecordNames());
    }
    updateProblems();
    updateEditButton();
}

NewDatabaseWizardSequencesPageListItem* NewDatabaseWizardSequencesPage::itemScannedBy(const Task* task) const {
    for (int row = 0; row < listWidget->count(); ++row) {
        // Compares addresses only and does not look into the task. The search is linear, and runs
        // for each progress signal.
        if (itemAt(row)->scanTask() == task) {
            return itemAt(row);
        }
    }
    return nullptr;
}

NewDatabaseWizardSequencesPageListItem* NewDatabaseWizardSequencesPage::itemAt(int row) const {
    // The cast relies on addFiles being the one place that fills the list, with items of this
    // type. The row must be below count().
    return static_cast<NewDatabaseWizardSequencesPageListItem*>(listWidget->item(row));
}

// Works in two passes: the first goes through the files and notes which items give each name, the
// second reports the names given more than once. The order of the messages follows the list, with
// the one on unreadable files last.
QStringList NewDatabaseWizardSequencesPage::findProblems(
    QSet<NewDatabaseWizardSequencesPageListItem*>& flagged) const {
    QStringList found;
    QSet<QString> listedUrls;
    // Each name in the order first met, with the items that give it.
    QStringList names;
    QHash<QString, QList<NewDatabaseWizardSequencesPageListItem*>> owners;
    bool unreadable = false;
    for (int row = 0; row < listWidget->count(); ++row) {
        NewDatabaseWizardSequencesPageListItem* item = itemAt(row);
        // Noted before the skip below, so that a failed file counts even if it does not pass as
        // scanned.
        unreadable = unreadable || item->scanFailed();
        if (!item->isScanned()) {
            continue;
        }
        const QString fileName = item->fastaUrl().fileName();
        const QString urlText = item->fastaUrl().getURLString();
        if (listedUrls.contains(urlText)) {
            found.append(tr("%1 is listed more than once.").arg(fileName));
            flagged.insert(item);
            // The names of a repeated file are left out, or each would be reported as shared as
            // well: a file of chr1 and chr2 listed twice gives one message here instead of three.
            // Only the later listing is flagged.
            continue;
        }
        listedUrls.insert(urlText);
        const QStringList itemNames = item->chromosomeNames();
        // A null QString equals an empty one, so this finds empty names of either kind. The file
        // is reported once, however many of its records lack a name.
        if (itemNames.contains(QString())) {
            found.append(item->holdsSeveralChromosomes()
                             ? tr("A record of %1 has no name: its header line holds no word.").arg(fileName)
                             : tr("%1 needs an alias to name its chromosome.").arg(fileName));
            flagged.insert(item);
        }
        for (const QString& name : itemNames) {
            if (name.isEmpty()) {
                continue;
            }
            // QHash has no defined order, so the separate list keeps the messages from changing
            // places between calls.
            if (!owners.contains(name)) {
                names.append(name);
            }
            // An item is added once per record, so a single file with two records named chr1 gives
            // two owners and is caught like two files sharing the name.
            owners[name].append(item);
        }
    }
    for (const QString& name : std::as_const(names)) {
        // value() returns a copy, which the const reference keeps alive until the end of this
        // round.
        const QList<NewDatabaseWizardSequencesPageListItem*>& sharing = owners.value(name);
        if (sharing.size() < 2) {
            continue;
        }
        QStringList files;
        for (NewDatabaseWizardSequencesPageListItem* item : sharing) {
            flagged.insert(item);
            // A file that gives the name twice is still written once: two chr1 records in a.fa
            // read "(in a.fa)".
            if (!files.contains(item->fastaUrl().fileName())) {
                files.append(item->fastaUrl().fileName());
            }
        }
        found.append(tr("More than one chromosome is named %1 (in %2).").arg(name, files.join(QStringLiteral(", "))));
    }
    if (unreadable) {
        found.append(tr("Remove the files that could not be read to go on."));
    }
    return found;
}

void NewDatabaseWizardSequencesPage::updateProblems() {
    QSet<NewDatabaseWizardSequencesPageListItem*> flagged;
    problems = findProblems(flagged);
    for (int row = 0; row < listWidget->count(); ++row) {
        // Set on every item, not just the flagged ones, so that flags of problems since solved are
        // taken off.
        itemAt(row)->setFlagged(flagged.contains(itemAt(row)));
    }
    // With six problems, four are written out and the last line counts the other 2. The full list
    // stays in `problems`.
    QStringList shown = problems.mid(0, kProblemsShown);
    if (problems.size() > kProblemsShown) {
        shown.append(tr("… and %n more.", nullptr, static_cast<int>(problems.size() - kProblemsShown)));
    }
    problemLabel->setText(shown.join(QLatin1Char('\n')));
    problemLabel->setVisible(!problems.isEmpty());
    // Emitted last, since isComplete reads the problems updated above.
    Q_EMIT completeChanged();
}

void NewDatabaseWizardSequencesPage::updateEditButton() {
    const auto* current = static_cast<NewDatabaseWizardSequencesPageListItem*>(listWidget->currentItem());
    editButton->setEnabled(current != nullptr && current->hasEditableAlias());
}

void NewDatabaseWizardSequencesPage::sl_addFileClicked() {
    LastUsedDirHelper dirHelper(kDirDomain);
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, tr("Select FASTA files"), dirHelper.dir,
                                      tr("FASTA files (*.fa *.fasta *.fa.gz *.fasta.gz);;All files (*)"));
    if (paths.isEmpty()) {
        return;
    }
    dirHelper.url = paths.last();
    addFiles(paths);
}

// Deleting an item cancels its scan.
void NewDatabaseWizardSequencesPage::sl_removeFileClicked() {
    // selectedItems() returns a list of its own, so it stays intact while each deleted item takes
    // itself out of the widget.
    qDeleteAll(listWidget->selectedItems());
    // A removal can solve problems of the items that stay, such as a name they shared with the
    // removed one.
    updateProblems();
    updateEditButton();
}

void NewDatabaseWizardSequencesPage::sl_editFileClicked() {
    if (listWidget->count() == 0 || listWidget->currentItem() == nullptr) {
        return;
    }
    editAlias(static_cast<NewDatabaseWizardSequencesPageListItem*>(listWidget->currentItem()));
}

void NewDatabaseWizardSequencesPage::sl_itemActivated(QListWidgetItem* item) {
    editAlias(static_cast<NewDatabaseWizardSequencesPageListItem*>(item));
}

// A file of several records has nothing to edit: its names are its headers'.
// One still being read may turn out so, one that failed names nothing.
void NewDatabaseWizardSequencesPage::editAlias(NewDatabaseWizardSequencesPageListItem* item) {
    // The edit button is disabled for an item without an editable alias, but activating an item
    // leads here for any of them, so both checks are made again.
    if (item->holdsSeveralChromosomes()) {
        QMessageBox::information(this, tr("Chromosome names"),
                                 tr("The chromosomes of %1 are named by its header lines; only a file of one "
                                    "chromosome has an alias to edit.")
                                     .arg(item->fastaUrl().fileName()));
        return;
    }
    if (!item->hasEditableAlias()) {
        return;
    }
    bool accepted = false;
    const QString alias = QInputDialog::getText(this, tr("Enter sequence alias"), tr("Alias"), QLineEdit::Normal,
                                                item->alias(), &accepted);
    // Tells Cancel from an empty text that was accepted. The empty alias is stored, and
    // updateProblems then reports it.
    if (accepted) {
        item->setAlias(alias);
        updateProblems();
    }
}

} // namespace Gix
