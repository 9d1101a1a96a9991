/*
 * Decides whether a wizard may write to an output path, going from refusals the user cannot
 * override to a question the user can answer. A file in use ends the check with an error box;
 * after that a free or already confirmed path passes silently, and the question is left for the
 * remaining case.
 */
#include "MorvGui/wizards/overwritequestion.h"

#include <QFileInfo>
#include <QMessageBox>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"

namespace Gix {

bool OverwriteQuestion::allowsReplacing(QWidget* parent, const QString& path, const QString& confirmedPath) {
    const Session* session = AppContext::instance->getSession();
    if (QFileInfo::exists(path) && session != nullptr && session->usesFile(path)) {
        QMessageBox::critical(parent, QCoreApplication::translate("L10N", "Error!"),
                              tr("The file %1 is in use by the open session.").arg(path));
        return false;
    }
    GixOpStatusImpl inUse;
    Database::checkNotInUse(path, inUse);
    if (inUse.hasError()) {
        QMessageBox::critical(parent, QCoreApplication::translate("L10N", "Error!"), inUse.getError());
        return false;
    }
    // An empty confirmed path means that nothing was confirmed, so it is ruled out before the two
    // paths are compared.
    if (!QFileInfo::exists(path) || (!confirmedPath.isEmpty() && GUrl::sameLocalFile(path, confirmedPath))) {
        return true;
    }
    // No is the default button, so pressing Enter without reading keeps the file.
    const QMessageBox::StandardButton answer =
        QMessageBox::question(parent, tr("Replace file?"),
                              tr("The file %1 already exists. Replace it with the new one once that is made?")
                                  .arg(path),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

} // namespace Gix
