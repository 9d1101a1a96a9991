#include "MorvCore/tasks/createsessiontask.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/importsnptracktask.h"

namespace Gix {

namespace {

// By path, or by file: a link or a second path to a file is the same file.
// A file that is not there is left to its import to report.
bool isSameFile(const GUrl& first, const GUrl& second) {
    if (first == second) {
        return true;
    }
    std::error_code error;
    return std::filesystem::equivalent(QFile::encodeName(first.getURLString()).toStdString(),
                                       QFile::encodeName(second.getURLString()).toStdString(), error);
}

} // namespace

CreateSessionTask::CreateSessionTask(const CreateSessionSettings& settings)
    : Task(tr("Create session"),
           TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::FailWhenSubtaskCanceled),
      settings(settings) {
}

void CreateSessionTask::prepare() {
    // A file read twice would double each of its SNPs.
    const QList<GUrl>& snpUrls = settings.snpFileUrls;
    for (qsizetype i = 0; i < snpUrls.size(); i++) {
        for (qsizetype j = 0; j < i; j++) {
            if (!isSameFile(snpUrls.at(j), snpUrls.at(i))) {
                continue;
            }
            const QString earlier = snpUrls.at(j).getURLString();
            const QString later = snpUrls.at(i).getURLString();
            stateInfo.setError(earlier == later ? tr("The SNP file %1 is given twice").arg(earlier)
                                                : tr("The SNP files %1 and %2 are the same file").arg(earlier, later));
            return;
        }
    }
    // A session naming a file that is no genome database could never be
    // loaded: refuse it before anything is written.
    if (Database::load(settings.databaseUrl, stateInfo) == nullptr || stateInfo.hasError()) {
        return;
    }
    connection = Session::createSessionFile(settings.sessionUrl, stateInfo);
    if (stateInfo.hasError()) {
        return;
    }
    RECOVERY_CHECK(connection.isOpen(), QStringLiteral("DBI is NULL! URL: %1").arg(settings.sessionUrl.getURLString()), );
    // Without a reader nothing can be imported; the imports are not made.
    if (settings.snpFormat.isEmpty()) {
        stateInfo.setError(tr("SNP format is not set"));
        return;
    }
    for (const GUrl& snpUrl : std::as_const(settings.snpFileUrls)) {
        addSubTask(new ImportSnpTrackTask(snpUrl, settings.snpFormat, connection, settings.databaseUrl,
                                          settings.referenceCheck));
    }
}

bool CreateSessionTask::isRefusedForReferences() const {
    for (const Task* subtask : getSubtasks()) {
        if (subtask->hasError()) {
            const auto* import = qobject_cast<const ImportSnpTrackTask*>(subtask);
            return import != nullptr && import->isRefusedForReferences();
        }
    }
    return false;
}

Task::ReportResult CreateSessionTask::report() {
    if (connection.isOpen() && !stateInfo.isCanceledOrFailed()) {
        const GUrl& finalUrl = settings.finalSessionUrl.isEmpty() ? settings.sessionUrl : settings.finalSessionUrl;
        Session::markSession(connection.dbi, finalUrl.getURLString(), settings.databaseUrl.getURLString(),
                             stateInfo);
    }
    connection.close();
    return ReportDone;
}

} // namespace Gix
