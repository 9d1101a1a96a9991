/*
 * Queues, in its constructor, one FASTA import and then one features import per annotation file,
 * all under the same alias.
 */
#include "MorvCore/tasks/importchromametatask.h"

#include "GixFormat/fasta/importfastasequencetask.h"
#include "MorvCore/tasks/importfeaturestask.h"

namespace Gix {

ImportChromaMetaTask::ImportChromaMetaTask(const GUrl& databaseUrl, const ChromosomeInput& input)
    : Task(tr("Import %1").arg(input.fastaUrl.fileName()),
           TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::FailWhenSubtaskCanceled) {
    addSubTask(new ImportFastaSequenceTask(databaseUrl.getURLString(), input.alias, input.fastaUrl));
    // The false is createIfMissing: these imports open the database but do not ask for it to be
    // created.
    for (const GUrl& annotationUrl : input.annotationUrls) {
        addSubTask(new ImportFeaturesTask(databaseUrl, input.alias, annotationUrl, false));
    }
}

} // namespace Gix
