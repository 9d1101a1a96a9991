/*
 * Spreads the creation of a genome database over the task's stages: prepare() makes the file and
 * queues the imports as subtasks, and report() marks it after them. There is no run stage, and the
 * flags turn a failed or canceled import into a failure of this task, which report() tests before
 * marking.
 */
#include "MorvCore/tasks/createdatabasetask.h"

#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"
#include "MorvCore/tasks/importchromametatask.h"
#include "MorvCore/tasks/importfeaturestask.h"

namespace Gix {

CreateDatabaseTask::CreateDatabaseTask(const CreateDatabaseSettings& settings)
    : Task(tr("Create database: %1").arg(settings.databaseUrl.getURLString()),
           TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::FailWhenSubtaskCanceled),
      settings(settings) {
    // Reported only: the preparation then fails on the empty URL.
    RECOVERY_CHECK(!settings.databaseUrl.isEmpty(), QStringLiteral("DBI URL is empty!"), );
}

void CreateDatabaseTask::prepare() {
    connection = Database::createDatabaseFile(settings.databaseUrl, stateInfo);
    if (stateInfo.hasError()) {
        return;
    }
    // Stopping here queues no imports, and report() skips the marking because it tests isOpen()
    // itself.
    RECOVERY_CHECK(connection.isOpen(),
                   QStringLiteral("DBI is NULL! URL: %1").arg(settings.databaseUrl.getURLString()), );
    for (const ChromosomeInput& input : std::as_const(settings.inputs)) {
        addSubTask(new ImportChromaMetaTask(settings.databaseUrl, input));
    }
    // After every sequence: these files may name any chromosome.
    for (const GUrl& annotationUrl : std::as_const(settings.annotationUrls)) {
        addSubTask(new ImportFeaturesTask(settings.databaseUrl, QString(), annotationUrl, false));
    }
}

Task::ReportResult CreateDatabaseTask::report() {
    if (connection.isOpen() && !stateInfo.isCanceledOrFailed()) {
        Database::markDatabase(connection.dbi, stateInfo);
    }
    // Closed explicitly, so that the file is released at the report and not only when the task
    // object is destroyed.
    connection.close();
    return ReportDone;
}

} // namespace Gix
