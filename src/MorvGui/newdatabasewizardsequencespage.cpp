/*
 * Builds the list of FASTA files for the new database, one row per file with an editable alias.
 * The rows are the working copy; leaving the page with Next rewrites the wizard's inputs from them
 * and carries over the annotation files paired on an earlier visit. Code that adds or removes rows
 * must emit completeChanged, as the page needs at least one row to go on.
 */
#include "MorvGui/newdatabasewizardsequencespage.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QListWidget>
#include <QSpacerItem>
#include <QToolButton>

#include "GixCore/globals/lastuseddirhelper.h"
#include "MorvGui/newdatabasewizard.h"
#include "MorvGui/newdatabasewizardsequencespagelistitem.h"
#include "MorvGui/wizardtoolbutton.h"

namespace Gix {

namespace {

const QLatin1String kDirDomain("sequences");

} // namespace

NewDatabaseWizardSequencesPage::NewDatabaseWizardSequencesPage(NewDatabaseWizard* wizard)
    : QWizardPage(wizard), databaseWizard(wizard) {
    setTitle(NewDatabaseWizard::tr("Creating new database"));
    setSubTitle(tr("Select FASTA files with sequences and setup aliases"));
    resize(529, 377);

    auto* layout = new QGridLayout(this);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    // Clicks toggle rows, so several can be removed at once; editing uses the current row instead,
    // which need not be a selected one.
    listWidget->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(listWidget, 0, 0, 4, 1);
    addButton = WizardToolButton::create(this, "addButton", QKeySequence(QStringLiteral("+")), ":/morv/images/add_32.png");
    removeButton =
        WizardToolButton::create(this, "removeButton", QKeySequence(QStringLiteral("-")), ":/morv/images/remove_32.png");
    editButton = WizardToolButton::create(this, "editButton", QKeySequence(Qt::Key_F2), ":/morv/images/edit_32.png");
    layout->addWidget(addButton, 0, 1);
    layout->addWidget(removeButton, 1, 1);
    layout->addWidget(editButton, 2, 1);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);

    connect(addButton, &QToolButton::clicked, this, &NewDatabaseWizardSequencesPage::sl_addFileClicked);
    connect(removeButton, &QToolButton::clicked, this, &NewDatabaseWizardSequencesPage::sl_removeFileClicked);
    connect(editButton, &QToolButton::clicked, this, &NewDatabaseWizardSequencesPage::sl_editFileClicked);
    connect(listWidget, &QListWidget::itemActivated, this, &NewDatabaseWizardSequencesPage::sl_itemActivated);
}

bool NewDatabaseWizardSequencesPage::isComplete() const {
    return listWidget->count() > 0;
}

bool NewDatabaseWizardSequencesPage::validatePage() {
    CreateDatabaseSettings& settings = databaseWizard->settings();
    // Copied before the clear, since the annotation files are looked up in the old inputs below.
    const QList<ChromosomeInput> previous = settings.inputs;
    settings.inputs.clear();
    for (int row = 0; row < listWidget->count(); ++row) {
        // The cast is unchecked, so every row must be a NewDatabaseWizardSequencesPageListItem;
        // addFiles adds no other kind.
        const auto* item = static_cast<NewDatabaseWizardSequencesPageListItem*>(listWidget->item(row));
        ChromosomeInput input{item->alias(), item->fastaUrl(), {}};
        // Matched by file, not by alias, so renaming chr1 to 1 after going back keeps the
        // annotation files already paired with it.
        for (const ChromosomeInput& earlier : previous) {
            if (earlier.fastaUrl == input.fastaUrl) {
                input.annotationUrls = earlier.annotationUrls;
                break;
            }
        }
        settings.inputs.append(input);
    }
    return true;
}

void NewDatabaseWizardSequencesPage::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const GUrl url(path);
        // section takes the part before the first dot: chr1.fa.gz becomes chr1, and a name without
        // a dot is used whole. The list owns the new item.
        listWidget->addItem(new NewDatabaseWizardSequencesPageListItem(url, url.fileName().section(QLatin1Char('.'), 0, 0)));
    }
    Q_EMIT completeChanged();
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

void NewDatabaseWizardSequencesPage::sl_removeFileClicked() {
    // Deleting an item also takes it out of the list widget; selectedItems returns a separate list
    // of pointers, so the loop is not disturbed.
    qDeleteAll(listWidget->selectedItems());
    Q_EMIT completeChanged();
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

// The alias is what the annotations page compares with the sequence name in a gene file, so an
// edit here decides which files can be paired.
void NewDatabaseWizardSequencesPage::editAlias(NewDatabaseWizardSequencesPageListItem* item) {
    bool accepted = false;
    const QString alias =
        QInputDialog::getText(this, tr("Enter sequence alias"), tr("Alias"), QLineEdit::Normal, item->alias(), &accepted);
    if (accepted) {
        item->setAlias(alias);
    }
}

} // namespace Gix
