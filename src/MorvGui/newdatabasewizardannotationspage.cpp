/*
 * Collects gene annotation files for the new database and attaches each to the chromosome input
 * whose alias equals the sequence name in the file's header. The wizard's settings hold the real
 * data and the tree mirrors it, so adding and removing must change both. Reaching the page
 * rebuilds the tree from the settings, whose inputs must be filled before, since a file that
 * matches no input is refused. Leaving it forward asks about replacing an existing database file.
 */
#include "MorvGui/newdatabasewizardannotationspage.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "MorvFormat/morvgeneformatreader.h"
#include "MorvGui/newdatabasewizard.h"
#include "MorvGui/overwritequestion.h"
#include "MorvGui/wizardtoolbutton.h"

namespace Gix {

namespace {

const QLatin1String kDirDomain("annotations");

// Translated on each call rather than once at load, so the title follows the translator installed
// at that moment.
QString errorTitle() {
    return QCoreApplication::translate("L10N", "Error!");
}

} // namespace

NewDatabaseWizardAnnotationsPage::NewDatabaseWizardAnnotationsPage(NewDatabaseWizard* wizard)
    : QWizardPage(wizard), databaseWizard(wizard) {
    setTitle(NewDatabaseWizard::tr("Creating new database"));
    setSubTitle(tr("Select files with annotations"));
    setCommitPage(true);
    setButtonText(QWizard::CommitButton, tr("Create"));
    resize(532, 297);

    auto* layout = new QGridLayout(this);
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setHeaderHidden(true);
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

// QWizard calls this each time the page is reached with Next, so the tree is cleared first to
// avoid leftover rows from an earlier visit. An input without annotation files gets no row.
void NewDatabaseWizardAnnotationsPage::initializePage() {
    treeWidget->clear();
    for (const ChromosomeInput& input : databaseWizard->settings().inputs) {
        for (const GUrl& url : input.annotationUrls) {
            addToTree(input.alias, url.getURLString());
        }
    }
}

// A path picked in the save dialog was already confirmed there, so it passes without a second
// question; a typed path to an existing file is asked about.
bool NewDatabaseWizardAnnotationsPage::validatePage() {
    const GUrl& databaseUrl = databaseWizard->settings().databaseUrl;
    return OverwriteQuestion::allowsReplacing(this, databaseUrl.getURLString(), databaseWizard->confirmedLocation());
}

void NewDatabaseWizardAnnotationsPage::addFiles(const QStringList& paths) {
    QList<ChromosomeInput>& inputs = databaseWizard->settings().inputs;
    for (const QString& path : paths) {
        const GUrl url(path);
        // A fresh status for each file, so one unreadable file does not mark the next ones as
        // failed.
        GixOpStatusImpl os;
        const GeneHeader header = MorvGeneFormatReader::readGeneHeader(url, os);
        if (os.hasError()) {
            QMessageBox::critical(this, errorTitle(), os.getError());
            continue;
        }
        // The match is exact and case-sensitive: a header naming "chr1" finds the alias "chr1" but
        // not "Chr1" or "1".
        auto input = std::find_if(inputs.begin(), inputs.end(),
                                  [&header](const ChromosomeInput& each) { return each.alias == header.sequenceName; });
        if (input == inputs.end()) {
            QMessageBox::critical(this, errorTitle(),
                                  tr("Failed to map file with annotations to sequence %1").arg(path));
            continue;
        }
        // A file added twice would import its genes twice.
        if (!input->annotationUrls.contains(url)) {
            input->annotationUrls.append(url);
        }
        addToTree(input->alias, url.getURLString());
    }
}

void NewDatabaseWizardAnnotationsPage::removeCurrentItem() {
    QTreeWidgetItem* item = treeWidget->currentItem();
    if (item == nullptr) {
        return;
    }
    QTreeWidgetItem* aliasItem = item->parent() == nullptr ? item : item->parent();
    const QString alias = aliasItem->text(0);
    for (ChromosomeInput& input : databaseWizard->settings().inputs) {
        if (input.alias != alias) {
            continue;
        }
        if (item == aliasItem) {
            input.annotationUrls.clear();
        } else {
            // The row keeps only the URL's text, so the URL is rebuilt from it to find the stored
            // one; changing what the row shows would break this lookup.
            input.annotationUrls.removeAll(GUrl(item->text(0)));
        }
    }
    // Deleting an item takes it out of the tree with its children. The pointer comparison below
    // must come first, because aliasItem is already gone when the alias itself was removed. With
    // a.gene and b.gene under chr1, removing a.gene keeps chr1, and removing b.gene then deletes
    // it too.
    delete item;
    if (aliasItem != item && aliasItem->childCount() == 0) {
        delete aliasItem;
    }
}

void NewDatabaseWizardAnnotationsPage::sl_addFileClicked() {
    LastUsedDirHelper dirHelper(kDirDomain);
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Select annotations files"), dirHelper.dir,
                                                            tr("Files with annotations (*.gene);;All files (*)"));
    if (paths.isEmpty()) {
        return;
    }
    dirHelper.url = paths.last();
    addFiles(paths);
}

void NewDatabaseWizardAnnotationsPage::sl_removeFileClicked() {
    removeCurrentItem();
}

void NewDatabaseWizardAnnotationsPage::addToTree(const QString& alias, const QString& urlText) {
    QTreeWidgetItem* aliasItem = nullptr;
    for (int row = 0; row < treeWidget->topLevelItemCount() && aliasItem == nullptr; ++row) {
        if (treeWidget->topLevelItem(row)->text(0) == alias) {
            aliasItem = treeWidget->topLevelItem(row);
        }
    }
    // An alias gets its row together with its first file.
    if (aliasItem == nullptr) {
        aliasItem = new QTreeWidgetItem(treeWidget, QStringList{alias});
    }
    for (int row = 0; row < aliasItem->childCount(); ++row) {
        if (aliasItem->child(row)->text(0) == urlText) {
            return;
        }
    }
    new QTreeWidgetItem(aliasItem, QStringList{urlText});
    aliasItem->setExpanded(true);
}

} // namespace Gix
