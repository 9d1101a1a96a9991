/*
 * Builds the wizard from its four pages and passes files given from outside on to them. The
 * constructor registers each page under its PageId, and addInputFiles relies on that pairing: it
 * fetches a page by id and casts it to its class unchecked, so id and class must change together.
 */
#include "MorvGui/wizards/newdatabasewizard.h"

#include <QIcon>

#include "MorvGui/wizards/newdatabasewizardannotationspage.h"
#include "MorvGui/wizards/newdatabasewizardgeneralpage.h"
#include "MorvGui/wizards/newdatabasewizardsequencespage.h"
#include "MorvGui/wizards/newdatabasewizardtaskprogresspage.h"

namespace Gix {

NewDatabaseWizard::NewDatabaseWizard(QWidget* parent) : QWizard(parent) {
    setWizardStyle(QWizard::ClassicStyle);
    setWindowIcon(QIcon(QStringLiteral(":morv/images/flag_32.png")));
    setPage(GeneralPageId, new NewDatabaseWizardGeneralPage(this));
    setPage(SequencesPageId, new NewDatabaseWizardSequencesPage(this));
    setPage(AnnotationsPageId, new NewDatabaseWizardAnnotationsPage(this));
    setPage(TaskProgressPageId, new NewDatabaseWizardTaskProgressPage(this));
    setStartId(GeneralPageId);
}

void NewDatabaseWizard::addInputFiles(const QStringList& fastaFiles, const QStringList& annotationFiles) {
    static_cast<NewDatabaseWizardSequencesPage*>(page(SequencesPageId))->addFiles(fastaFiles);
    // These files only wait on their page, which reads and pairs them in its initializePage.
    static_cast<NewDatabaseWizardAnnotationsPage*>(page(AnnotationsPageId))->addFilesOnEntry(annotationFiles);
    if (!fastaFiles.isEmpty()) {
        static_cast<NewDatabaseWizardGeneralPage*>(page(GeneralPageId))->proposeLocationBeside(fastaFiles.first());
    }
}

} // namespace Gix
