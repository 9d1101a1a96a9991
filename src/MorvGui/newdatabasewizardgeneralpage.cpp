/*
 * Asks where the new database goes and stores the answer in the wizard's settings when the page is
 * left with Next. A path from the save dialog is also recorded as confirmed, which spares the user
 * a second replace question later; a typed path is only stored.
 */
#include "MorvGui/newdatabasewizardgeneralpage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include "GixCore/globals/gurl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "MorvGui/newdatabasewizard.h"

namespace Gix {

namespace {

const QLatin1String kDatabaseExtension("morvdb");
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
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    connect(locationButton, &QToolButton::clicked, this, &NewDatabaseWizardGeneralPage::sl_selectFileClicked);
    // textChanged also fires for setText, so a path set by setChosenLocation updates the Next
    // button just as typing does.
    connect(locationEdit, &QLineEdit::textChanged, this, &NewDatabaseWizardGeneralPage::sl_locationChanged);
}

bool NewDatabaseWizardGeneralPage::isComplete() const {
    const QString text = locationEdit->text();
    return !text.isEmpty() && GUrl(text).isLocalFile();
}

// Whether the file exists is not checked here; the annotations page asks about replacing it just
// before the creation.
bool NewDatabaseWizardGeneralPage::validatePage() {
    databaseWizard->settings().databaseUrl = GUrl(locationEdit->text());
    return true;
}

// Later typing does not withdraw the confirmation. It counts only for the same file, so after
// choosing a.morvdb and typing an existing b.morvdb the user is still asked.
void NewDatabaseWizardGeneralPage::setChosenLocation(const QString& path) {
    locationEdit->setText(path);
    databaseWizard->setConfirmedLocation(path);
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

// Makes QWizard ask isComplete again; without it the Next button would keep its old state.
void NewDatabaseWizardGeneralPage::sl_locationChanged() {
    Q_EMIT completeChanged();
}

} // namespace Gix
