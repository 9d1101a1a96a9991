/*
 * Fills and checks the location field from which the wizard's database URL is set. Text reaches
 * the field by typing, from the save dialog through setChosenLocation, or from
 * proposeLocationBeside. Each change re-evaluates Next, and validatePage finally normalises the
 * text and stores it in the settings shared through the wizard. The wizard also holds the
 * confirmed location, which decides whether the text may still get a suffix.
 */
#include "MorvGui/wizards/newdatabasewizardgeneralpage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include "GixCore/globals/gurl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/wizards/wizardfilenames.h"

namespace Gix {

namespace {

const QLatin1String kDatabaseExtension("morvdb");
const QLatin1String kDatabaseSuffix(".morvdb");
const QLatin1String kDirDomain("db");
} // namespace

NewDatabaseWizardGeneralPage::NewDatabaseWizardGeneralPage(NewDatabaseWizard* wizard)
    : QWizardPage(wizard), databaseWizard(wizard) {
    setTitle(NewDatabaseWizard::tr("Creating new database"));
    setSubTitle(tr("Select new database location"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Result database file location"), this), 0, 0, 1, 2);
    locationEdit = new QLineEdit(this);
    locationEdit->setObjectName(QStringLiteral("locationEdit"));
    layout->addWidget(locationEdit, 1, 0);
    locationButton = new QToolButton(this);
    locationButton->setObjectName(QStringLiteral("locationButton"));
    locationButton->setText(tr("..."));
    layout->addWidget(locationButton, 1, 1);
    proposalLabel = new QLabel(this);
    proposalLabel->setObjectName(QStringLiteral("proposalLabel"));
    proposalLabel->setWordWrap(true);
    proposalLabel->setVisible(false);
    layout->addWidget(proposalLabel, 2, 0, 1, 2);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    connect(locationButton, &QToolButton::clicked, this, &NewDatabaseWizardGeneralPage::sl_selectFileClicked);
    // textChanged also fires for setText, so a picked or proposed path re-evaluates Next just as
    // typing does.
    connect(locationEdit, &QLineEdit::textChanged, this, &NewDatabaseWizardGeneralPage::sl_locationChanged);
    // textEdited is emitted for user input only. With textChanged here, a later setText, such as
    // the suffix added in validatePage, would hide the label too.
    connect(locationEdit, &QLineEdit::textEdited, proposalLabel, &QLabel::hide);
}

bool NewDatabaseWizardGeneralPage::isComplete() const {
    const QString text = locationEdit->text();
    return !text.isEmpty() && GUrl(text).isLocalFile();
}

bool NewDatabaseWizardGeneralPage::validatePage() {
    const QString typed = locationEdit->text();
    const QString suffixed = WizardFileNames::withSuffix(typed, kDatabaseSuffix);
    // Only a text equal to the confirmed path is exempt; one edited after the dialog no longer
    // matches and is suffixed like a typed one.
    if (typed != databaseWizard->confirmedLocation() && suffixed != typed) {
        locationEdit->setText(suffixed);
    }
    // Read from the field again, since the suffix may just have been added to it.
    databaseWizard->settings().databaseUrl = GUrl(locationEdit->text());
    return true;
}

void NewDatabaseWizardGeneralPage::setChosenLocation(const QString& path) {
    locationEdit->setText(path);
    databaseWizard->setConfirmedLocation(path);
}

void NewDatabaseWizardGeneralPage::proposeLocationBeside(const QString& fastaPath) {
    if (!locationEdit->text().isEmpty()) {
        return;
    }
    const QFileInfo fastaFile(fastaPath);
    const QString proposed = WizardFileNames::proposedBeside(fastaPath, kDatabaseSuffix);
    // Set directly and not through setChosenLocation, so that a mere proposal does not count as
    // confirmed.
    locationEdit->setText(GUrl(proposed).getURLString());
    proposalLabel->setText(tr("Proposed beside %1; change it if the database belongs elsewhere.")
                               .arg(fastaFile.fileName()));
    proposalLabel->setVisible(true);
}

void NewDatabaseWizardGeneralPage::sl_selectFileClicked() {
    LastUsedDirHelper dirHelper(kDirDomain);
    const QString path = QFileDialog::getSaveFileName(this, tr("Select file to save database"), dirHelper.dir,
                                                      tr("Morv database (*.%1)").arg(kDatabaseExtension));
    if (path.isEmpty()) {
        return;
    }
    dirHelper.url = path;
    setChosenLocation(path);
}

void NewDatabaseWizardGeneralPage::sl_locationChanged() {
    Q_EMIT completeChanged();
}

} // namespace Gix
