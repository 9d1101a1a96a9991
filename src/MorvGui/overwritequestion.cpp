/*
 * Decides whether a file may be replaced by a new database, without touching the file itself. A
 * file the open session uses is refused, a free or already confirmed path is allowed, and
 * otherwise the user is asked.
 */
#include "MorvGui/overwritequestion.h"

#include <QFileInfo>
#include <QMessageBox>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/appcontext.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"

namespace Gix {

namespace {

// Whether the open session keeps `path` open, as its file or its genome database.
bool isUsedByOpenSession(const QString& path) {
    const Session* session = AppContext::instance->getSession();
    if (session == nullptr) {
        return false;
    }
    if (session->dbi() != nullptr && OverwriteQuestion::sameFile(path, session->dbi()->getDbiId())) {
        return true;
    }
    const Database* genome = session->database();
    return genome != nullptr && genome->dbi() != nullptr && OverwriteQuestion::sameFile(path, genome->dbi()->getDbiId());
}

} // namespace

bool OverwriteQuestion::allowsReplacing(QWidget* parent, const QString& path, const QString& confirmedPath) {
    // Comes before the confirmed path is looked at, so a yes in the save dialog cannot release a
    // file in use.
    if (QFileInfo::exists(path) && isUsedByOpenSession(path)) {
        QMessageBox::critical(parent, QCoreApplication::translate("L10N", "Error!"),
                              tr("The file %1 is in use by the open session.").arg(path));
        return false;
    }
    if (!QFileInfo::exists(path) || (!confirmedPath.isEmpty() && sameFile(path, confirmedPath))) {
        return true;
    }
    // No is the default button, so a hasty Enter keeps the file.
    const QMessageBox::StandardButton answer =
        QMessageBox::question(parent, tr("Replace file?"),
                              tr("The file %1 already exists. Delete it and create a new one?").arg(path),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

bool OverwriteQuestion::sameFile(const QString& first, const QString& second) {
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    // Canonical paths see through symbolic links but are empty for a missing file, so two
    // different missing files would look equal; absolute paths are compared then.
    if (firstInfo.exists() && secondInfo.exists()) {
        return firstInfo.canonicalFilePath() == secondInfo.canonicalFilePath();
    }
    return firstInfo.absoluteFilePath() == secondInfo.absoluteFilePath();
}

} // namespace Gix
