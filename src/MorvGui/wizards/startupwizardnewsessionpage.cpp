/*
 * Collects what a new session needs and mirrors it into the wizard's shared settings. Changes to
 * the fields and the file list lead to updateComponents(), which rewrites the database, session
 * file, format and SNP files there and has the wizard check the page again. isComplete() only
 * looks for missing input; validatePage() does the checks that may open a message box when the
 * user goes on. The SNP list itself is the one record of the chosen files, and changing it also
 * guesses their format anew.
 */
#include "MorvGui/wizards/startupwizardnewsessionpage.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "GixCore/globals/settings.h"
#include "MorvFormat/inputfilekind.h"
#include "MorvFormat/variationreaderregistry.h"
#include "MorvGui/wizards/overwritequestion.h"
#include "MorvGui/mainwindow/recentfileskeys.h"
#include "MorvGui/wizards/startupwizard.h"
#include "MorvGui/wizards/startupwizardfirstpage.h"
#include "MorvGui/wizards/wizardfilenames.h"

namespace Gix {

namespace {

// Without a dot, because the dialog filter writes "*." before it; the session suffix below carries
// its own.
const QLatin1String kDatabaseExtension("morvdb");
// Gives the database dialog a last-used directory domain of its own; the other dialogs here pass
// none.
const QLatin1String kDatabaseDirDomain("db");
const QLatin1String kSessionSuffix(".morvs");
QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

QToolButton* makeToolButton(QWidget* parent, const char* objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(QStringLiteral("..."));
    return button;
}

} // namespace

StartupWizardNewSessionPage::StartupWizardNewSessionPage(StartupWizard* wizard)
    : QWizardPage(wizard), startupWizard(wizard) {
    setTitle(tr("Creating new session"));
    setSubTitle(tr("To create new session fill the fields below"));
    // Once the user has gone on from a commit page, QWizard does not let Back return to it.
    setCommitPage(true);
    // Back from a failed creation it is no commit page for a while: its
    // button reads Next either way.
    setButtonText(QWizard::CommitButton, wizard->buttonText(QWizard::NextButton));

    auto* layout = new QGridLayout(this);
    layout->addWidget(makeLabel(this, "sessionFileLabel_2", tr("Session name")), 0, 0);
    sessionNameEdit = new QLineEdit(tr("My Session"), this);
    sessionNameEdit->setObjectName(QStringLiteral("sessionNameEdit"));
    layout->addWidget(sessionNameEdit, 0, 1);

    layout->addWidget(makeLabel(this, "sessionFileLabel", tr("Session file")), 1, 0);
    sessionFileEdit = new QLineEdit(this);
    sessionFileEdit->setObjectName(QStringLiteral("sessionFileEdit"));
    layout->addWidget(sessionFileEdit, 1, 1);
    sessionFileButton = makeToolButton(this, "sessionFileButton");
    layout->addWidget(sessionFileButton, 1, 2);

    layout->addWidget(makeLabel(this, "genomeDBLabel", tr("Genome database")), 2, 0);
    dbCombo = new QComboBox(this);
    dbCombo->setObjectName(QStringLiteral("dbCombo"));
    dbCombo->setEditable(true);
    layout->addWidget(dbCombo, 2, 1);
    dbFileButton = makeToolButton(this, "dbFileButton");
    layout->addWidget(dbFileButton, 2, 2);

    layout->addWidget(makeLabel(this, "snpLabel", tr("Files with SNPs")), 4, 0);
    snpList = new QListWidget(this);
    snpList->setObjectName(QStringLiteral("snpList"));
    // In this mode each click toggles one file, so several can be marked for removal without a
    // modifier key.
    snpList->setSelectionMode(QAbstractItemView::MultiSelection);
    snpList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list spans rows 4 and 5, which is why the format goes into row 6.
    layout->addWidget(snpList, 4, 1, 2, 1);
    snpButton = makeToolButton(this, "snpButton");
    layout->addWidget(snpButton, 4, 2);

    layout->addWidget(makeLabel(this, "label", tr("SNP format")), 6, 0);
    snpFormatsBox = new QComboBox(this);
    snpFormatsBox->setObjectName(QStringLiteral("snpFormatsBox"));
    layout->addWidget(snpFormatsBox, 6, 1);

    // The combos are filled before the signals are connected, so no updateComponents() runs on a
    // half-built page. The values reach the settings when initializePage() runs.
    selectMostRecentDatabase();
    VariationReaderRegistry* readers = AppContext::instance->getVariationReaderRegistry();
    // Without a registry the format box stays empty, and guessSnpFormat() then finds nothing to
    // select.
    if (readers != nullptr) {
        QStringList names = readers->readerNames();
        names.sort();
        snpFormatsBox->addItems(names);
    }

    snpMenu = new QMenu(this);
    removeSnpAction = snpMenu->addAction(tr("Remove selected files"));
    // Nothing is selected yet; sl_selectedSnpsChanged() enables the action from then on.
    removeSnpAction->setEnabled(false);

    connect(sessionNameEdit, &QLineEdit::textChanged, this, &StartupWizardNewSessionPage::updateComponents);
    connect(sessionFileEdit, &QLineEdit::textChanged, this, &StartupWizardNewSessionPage::updateComponents);
    // Typing into the editable combo counts as a change of the database too.
    connect(dbCombo, &QComboBox::currentTextChanged, this, &StartupWizardNewSessionPage::updateComponents);
    connect(snpFormatsBox, &QComboBox::currentTextChanged, this, &StartupWizardNewSessionPage::updateComponents);
    connect(sessionFileButton, &QToolButton::clicked, this, &StartupWizardNewSessionPage::sl_sessionFileClicked);
    connect(dbFileButton, &QToolButton::clicked, this, &StartupWizardNewSessionPage::sl_databaseFileClicked);
    connect(snpButton, &QToolButton::clicked, this, &StartupWizardNewSessionPage::sl_snpFileClicked);
    connect(snpList, &QListWidget::customContextMenuRequested, this,
            &StartupWizardNewSessionPage::sl_snpMenuRequested);
    connect(snpList, &QListWidget::itemSelectionChanged, this, &StartupWizardNewSessionPage::sl_selectedSnpsChanged);
    connect(removeSnpAction, &QAction::triggered, this, &StartupWizardNewSessionPage::sl_removeSelectedSnpFiles);
}

// Publishes the prefilled fields and replaces a session URL that the first page may have left in
// the settings. The timer has the edit as its context object, so its call is dropped when the edit
// is deleted before it fires.
void StartupWizardNewSessionPage::initializePage() {
    updateComponents();
    // The wizard gives the focus to the page's first field once the page
    // shows, after this: take it back then.
    QTimer::singleShot(0, sessionFileEdit, [edit = sessionFileEdit] { edit->setFocus(); });
}

bool StartupWizardNewSessionPage::isComplete() const {
    // Runs again at each change of the fields, so it tests only for empty input and opens no
    // message box.
    return !dbCombo->currentText().isEmpty() && !sessionFileEdit->text().isEmpty() &&
           !sessionNameEdit->text().isEmpty() && snpList->count() > 0;
}

bool StartupWizardNewSessionPage::validatePage() {
    const QString typed = sessionFileEdit->text();
    const QString suffixed = WizardFileNames::withSuffix(typed, kSessionSuffix);
    // A path confirmed in the save dialog keeps its exact name, since with a suffix added it would
    // be a different file, one the user was never asked about. Any other path gets the session
    // suffix, and the edit shows the result before the checks below.
    if (typed != startupWizard->confirmedSessionPath() && suffixed != typed) {
        sessionFileEdit->setText(suffixed);
    }
    // The checks below read the settings, not the edits, so these have to be up to date first.
    updateComponents();
    const CreateSessionSettings& settings = startupWizard->settings();
    const QString sessionPath = settings.sessionUrl.getURLString();
    // Tested before the overwrite question, so the user is never asked to replace the very
    // database the session is to use.
    if (GUrl::sameLocalFile(sessionPath, settings.databaseUrl.getURLString())) {
        QMessageBox::critical(this, QCoreApplication::translate("L10N", "Error!"),
                              tr("The session file must differ from the genome database file."));
        return false;
    }
    // False keeps the wizard on this page with its fields as they are.
    return OverwriteQuestion::allowsReplacing(this, sessionPath, startupWizard->confirmedSessionPath());
}

void StartupWizardNewSessionPage::setChosenSessionFile(const QString& path) {
    // The text and the confirmed path are stored apart. Editing the text later does not clear the
    // confirmation, but the two no longer match in validatePage(), and typing the same path again
    // makes them match once more.
    sessionFileEdit->setText(path);
    startupWizard->setConfirmedSessionPath(path);
}

void StartupWizardNewSessionPage::setChosenDatabaseFile(const QString& path) {
    // The match is exact and case-sensitive, so paths that differ only in case stay separate
    // entries. An unknown path is appended: in a combo of three entries it gets index 3.
    int index = dbCombo->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        dbCombo->addItem(path);
        index = dbCombo->count() - 1;
    }
    dbCombo->setCurrentIndex(index);
    // Choosing the entry that is current already sends no signal, so the update is made here in
    // any case.
    updateComponents();
}

void StartupWizardNewSessionPage::addSnpFiles(const QStringList& paths) {
    // The local list grows along with the widget, so a path given twice in one call is also added
    // once. With a.vcf listed, adding a.vcf, b.vcf and b.vcf makes one new row.
    QStringList listed = listedSnpFiles();
    const qsizetype before = listed.size();
    for (const QString& path : paths) {
        if (listed.contains(path)) {
            continue;
        }
        // Constructing the item with the list as its parent appends it. The row shows just the
        // file name, and the full path goes into UserRole, where listedSnpFiles() reads it; files
        // of the same name from different directories stay apart.
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), snpList);
        item->setToolTip(path);
        item->setData(Qt::UserRole, path);
        listed.append(path);
    }
    // When nothing new was added, a format the user picked by hand is left alone.
    if (listed.size() != before) {
        guessSnpFormat();
    }
    updateComponents();
}

void StartupWizardNewSessionPage::removeSelectedSnpFiles() {
    const QList<QListWidgetItem*> selected = snpList->selectedItems();
    // Deleting an item takes it out of its list widget. The pointers in the selection dangle
    // afterwards, so only its size may be used from here on.
    qDeleteAll(selected);
    if (!selected.isEmpty()) {
        guessSnpFormat();
    }
    updateComponents();
}

void StartupWizardNewSessionPage::proposeSessionFileBeside(const QString& snpPath) {
    // A path that is already there is kept. The proposal is not stored as confirmed, so
    // validatePage() still asks if such a file exists.
    if (!sessionFileEdit->text().isEmpty()) {
        return;
    }
    const QString proposed = WizardFileNames::proposedBeside(snpPath, kSessionSuffix);
    sessionFileEdit->setText(GUrl(proposed).getURLString());
}

void StartupWizardNewSessionPage::selectMostRecentDatabase() {
    Settings* settings = AppContext::instance->getSettings();
    const QStringList recent =
        settings == nullptr ? QStringList() : settings->getValue(RecentFilesKeys::kDatabases).toStringList();
    dbCombo->addItems(recent);
    // Entries are appended as databases are made or chosen: the last is the latest.
    for (qsizetype index = recent.size() - 1; index >= 0; --index) {
        // Walks back from the newest entry: with a, b and c stored and the file of c gone, b is
        // selected. Missing databases stay in the drop-down list.
        if (!recent.at(index).isEmpty() && QFileInfo::exists(recent.at(index))) {
            dbCombo->setCurrentIndex(static_cast<int>(index));
            return;
        }
    }
    // Adding items to an empty combo makes the first one current. Clearing the edit keeps a
    // missing database from being preselected, and isComplete() then waits for the user's choice.
    dbCombo->setEditText(QString());
}

// One format reads every file of a session; a list that mixes formats fails
// either way, and Simple SNP is the format without a mark of its own.
void StartupWizardNewSessionPage::guessSnpFormat() {
    const QStringList paths = listedSnpFiles();
    // all_of() is true for an empty list and would select VCF; the format stays as it is instead.
    if (paths.isEmpty()) {
        return;
    }
    // One file of another kind is enough to decide against VCF: a.vcf with b.txt selects Simple
    // SNP.
    const bool allVcf = std::all_of(paths.cbegin(), paths.cend(), [](const QString& path) {
        return guessInputFileKind(path) == InputFileKind::Vcf;
    });
    // The names are registered translated.
    const QString format = QCoreApplication::translate(
        "", allVcf ? VariationReaderRegistry::kVcf4Format : VariationReaderRegistry::kSimpleSnpFormat);
    // The box holds the readers' names as registered, so the translated name must match one
    // exactly. If none does, the current choice stays.
    const int index = snpFormatsBox->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        snpFormatsBox->setCurrentIndex(index);
    }
}

void StartupWizardNewSessionPage::updateComponents() {
    CreateSessionSettings& settings = startupWizard->settings();
    settings.databaseUrl = GUrl(dbCombo->currentText());
    settings.sessionUrl = GUrl(sessionFileEdit->text());
    settings.snpFormat = snpFormatsBox->currentText();
    // The URLs are rebuilt from the list on each run. Without clearing them first, two runs over
    // two files would leave four entries.
    settings.snpFileUrls.clear();
    for (const QString& path : listedSnpFiles()) {
        settings.snpFileUrls.append(GUrl(path));
    }
    Q_EMIT completeChanged();
}

void StartupWizardNewSessionPage::sl_sessionFileClicked() {
    LastUsedDirHelper dirHelper;
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Select session file"), dirHelper.dir,
                                     StartupWizardFirstPage::sessionFileFilter());
    // A canceled dialog returns an empty path and leaves the earlier choice and its confirmation
    // untouched.
    if (path.isEmpty()) {
        return;
    }
    dirHelper.url = path;
    // The save dialog has asked about an existing file itself, so this path counts as confirmed.
    setChosenSessionFile(path);
}

void StartupWizardNewSessionPage::sl_databaseFileClicked() {
    LastUsedDirHelper dirHelper(kDatabaseDirDomain);
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Select session file"), dirHelper.dir,
                                     tr("Morv database (*.%1);;All files (*)").arg(kDatabaseExtension));
    if (path.isEmpty()) {
        return;
    }
    dirHelper.url = path;
    setChosenDatabaseFile(path);
}

void StartupWizardNewSessionPage::sl_snpFileClicked() {
    LastUsedDirHelper dirHelper;
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Select file with SNPs"), dirHelper.dir);
    if (paths.isEmpty()) {
        return;
    }
    dirHelper.url = paths.last();
    addSnpFiles(paths);
}

void StartupWizardNewSessionPage::sl_snpMenuRequested() {
    // exec() returns when the menu has closed; a removal picked in it has been carried out by
    // then.
    snpMenu->exec(QCursor::pos());
    updateComponents();
}

void StartupWizardNewSessionPage::sl_removeSelectedSnpFiles() {
    removeSelectedSnpFiles();
}

void StartupWizardNewSessionPage::sl_selectedSnpsChanged() {
    removeSnpAction->setEnabled(!snpList->selectedItems().isEmpty());
}

QStringList StartupWizardNewSessionPage::listedSnpFiles() const {
    QStringList paths;
    for (int row = 0; row < snpList->count(); ++row) {
        // Reads the full path stored by addSnpFiles(), not the shown file name, and keeps the
        // order of the rows, which is also the order in the settings.
        paths.append(snpList->item(row)->data(Qt::UserRole).toString());
    }
    return paths;
}

} // namespace Gix
