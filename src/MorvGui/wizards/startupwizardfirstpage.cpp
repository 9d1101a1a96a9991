/*
 * Lets the user pick one of three ways to get a session and keeps the wizard's session URL and
 * buttons in line with the choice. The widgets' signals end in updateComponents(), which stores
 * the chosen path in the shared settings and has the wizard check the page again. Touching the
 * file edit, its button or the recent list also checks the matching radio button. For a new
 * session the next page fills in the URL; otherwise Finish ends the wizard with the URL stored
 * here.
 */
#include "MorvGui/wizards/startupwizardfirstpage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "GixCore/globals/settings.h"
#include "MorvGui/mainwindow/recentfileskeys.h"
#include "MorvGui/wizards/startupwizard.h"

namespace Gix {

StartupWizardFirstPage::StartupWizardFirstPage(StartupWizard* wizard) : QWizardPage(wizard), startupWizard(wizard) {
    setTitle(tr("Welcome to %1").arg(QStringLiteral("Morv")));
    setSubTitle(tr("Please select what should we do next?"));
    resize(515, 185);

    auto* layout = new QVBoxLayout(this);
    newSessionRB = new QRadioButton(tr("Start new session"), this);
    newSessionRB->setObjectName(QStringLiteral("newSessionRB"));
    newSessionRB->setChecked(true);
    layout->addWidget(newSessionRB);

    auto* fileRow = new QHBoxLayout();
    sessionFileRB = new QRadioButton(tr("Load session from file"), this);
    sessionFileRB->setObjectName(QStringLiteral("sessionFileRB"));
    sessionFileEdit = new QLineEdit(this);
    sessionFileEdit->setObjectName(QStringLiteral("sessionFileEdit"));
    sessionFileButton = new QToolButton(this);
    sessionFileButton->setObjectName(QStringLiteral("sessionFileButton"));
    sessionFileButton->setText(tr("..."));
    fileRow->addWidget(sessionFileRB);
    fileRow->addWidget(sessionFileEdit);
    fileRow->addWidget(sessionFileButton);
    layout->addLayout(fileRow);

    prevSessionRB = new QRadioButton(tr("Load recently used session"), this);
    prevSessionRB->setObjectName(QStringLiteral("prevSessionRB"));
    layout->addWidget(prevSessionRB);
    auto* listRow = new QHBoxLayout();
    // A fixed gap of 20 pixels indents the list under its radio button.
    listRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    prevSessionList = new QListWidget(this);
    prevSessionList->setObjectName(QStringLiteral("prevSessionList"));
    listRow->addWidget(prevSessionList);
    layout->addLayout(listRow);

    Settings* settings = AppContext::instance->getSettings();
    QStringList recent = settings == nullptr ? QStringList() : settings->getValue(RecentFilesKeys::kSessions).toStringList();
    // Empty entries go first, so that a stored list of nothing but empty strings counts as no
    // recent sessions below.
    recent.removeAll(QString());
    for (const QString& path : recent) {
        // A session whose file is gone is left out of the list, but its entry in the settings
        // stays.
        if (QFileInfo::exists(path)) {
            prevSessionList->addItem(path);
        }
    }
    if (recent.isEmpty()) {
        prevSessionList->setEnabled(false);
        prevSessionRB->setEnabled(false);
    }

    // The buttons share a parent and so exclude each other: one switch toggles two of them and
    // runs updateComponents() twice. That does no harm, as it only derives its results from the
    // widgets anew.
    for (QRadioButton* button : {newSessionRB, sessionFileRB, prevSessionRB}) {
        connect(button, &QRadioButton::toggled, this, &StartupWizardFirstPage::updateComponents);
    }
    connect(sessionFileButton, &QToolButton::clicked, this, &StartupWizardFirstPage::sl_sessionFileButtonClicked);
    connect(sessionFileEdit, &QLineEdit::textChanged, this, &StartupWizardFirstPage::sl_sessionFileTextChanged);
    connect(sessionFileEdit, &QLineEdit::cursorPositionChanged, this,
            &StartupWizardFirstPage::sl_sessionFileCursorChanged);
    connect(prevSessionList, &QListWidget::itemSelectionChanged, this,
            &StartupWizardFirstPage::sl_prevItemsSelectionChanged);
    connect(prevSessionList, &QListWidget::itemDoubleClicked, this,
            &StartupWizardFirstPage::sl_recentItemDoubleClicked);
}

void StartupWizardFirstPage::initializePage() {
    // The signals report changes only, so the state the page opens with has to be applied here.
    updateComponents();
}

bool StartupWizardFirstPage::isComplete() const {
    if (prevSessionRB->isChecked()) {
        return !prevSessionList->selectedItems().isEmpty();
    }
    if (sessionFileRB->isChecked()) {
        return !sessionFileEdit->text().isEmpty();
    }
    return true;
}

int StartupWizardFirstPage::nextId() const {
    // -1 tells QWizard that no page follows, which makes this page a final one.
    return newSessionRB->isChecked() ? StartupWizard::NewSessionPageId : -1;
}

QString StartupWizardFirstPage::sessionFileFilter() {
    return tr("Morv sessions (*.%1);;All files (*)").arg(QLatin1String(kSessionExtension));
}

void StartupWizardFirstPage::setChosenSessionFile(const QString& path) {
    // The button is checked first, so that updateComponents() takes the URL from the edit. The
    // last call covers picking the path that is already in the edit, for which setText() sends no
    // signal.
    checkSessionFileButton();
    sessionFileEdit->setText(path);
    updateComponents();
}

void StartupWizardFirstPage::updateComponents() {
    const QList<QListWidgetItem*> selected = prevSessionList->selectedItems();
    // With no recent session selected the URL keeps its earlier value, but isComplete() is false
    // then and Finish stays disabled. For a new session neither branch applies, and the
    // new-session page sets the URL when it opens.
    if (prevSessionRB->isChecked() && !selected.isEmpty()) {
        startupWizard->settings().sessionUrl = GUrl(selected.first()->text());
    } else if (sessionFileRB->isChecked()) {
        startupWizard->settings().sessionUrl = GUrl(sessionFileEdit->text());
    }
    // The flag has to be taken back for a new session: a page marked final shows Finish even when
    // another page follows it.
    setFinalPage(!newSessionRB->isChecked());
    Q_EMIT completeChanged();
}

void StartupWizardFirstPage::sl_sessionFileButtonClicked() {
    // Checked before the dialog opens, so this way stays chosen even when the dialog is canceled,
    // which returns an empty path.
    checkSessionFileButton();
    LastUsedDirHelper dirHelper;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Select session file"), dirHelper.dir, sessionFileFilter());
    if (path.isEmpty()) {
        return;
    }
    dirHelper.url = path;
    setChosenSessionFile(path);
}

void StartupWizardFirstPage::sl_sessionFileTextChanged() {
    checkSessionFileButton();
    updateComponents();
}

void StartupWizardFirstPage::sl_sessionFileCursorChanged() {
    // Moving the cursor by a click or an arrow key chooses the session file too, without a change
    // to its text.
    checkSessionFileButton();
    updateComponents();
}

void StartupWizardFirstPage::sl_prevItemsSelectionChanged() {
    // The selection can change while another way is chosen; checking the button first lets
    // updateComponents() store the selected path.
    if (!prevSessionRB->isChecked()) {
        prevSessionRB->setChecked(true);
    }
    updateComponents();
}

void StartupWizardFirstPage::sl_recentItemDoubleClicked(QListWidgetItem* /*item*/) {
    if (!prevSessionList->selectedItems().isEmpty()) {
        startupWizard->accept();
    }
}

void StartupWizardFirstPage::checkSessionFileButton() {
    // Checking the button sends toggled, so updateComponents() runs once before the caller goes
    // on, still with the edit's old text.
    if (!sessionFileRB->isChecked()) {
        sessionFileRB->setChecked(true);
    }
}

} // namespace Gix
