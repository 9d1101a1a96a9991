/*
 * Carries one variant's inputs from the constructor to run(), which leaves either consequences or
 * an error in the task for report() to announce.
 */
#include "MorvCore/tasks/annotatevarianttask.h"

#include "MorvCore/consequence/consequenceannotator.h"

namespace Gix {

AnnotateVariantTask::AnnotateVariantTask(const GixDbiConnection& genome, const GixDataId& sequenceId,
                                         qint64 position, const QByteArray& ref, const QList<QByteArray>& alts)
    : Task(tr("Annotate SNP"), TaskFlag::None),
      genomeConnection(genome),
      sequenceId(sequenceId),
      position(position),
      ref(ref),
      alts(alts) {
}

AnnotateVariantTask::~AnnotateVariantTask() = default;

void AnnotateVariantTask::run() {
    // An empty connection ends here as a task error, with the consequences still empty.
    if (genomeConnection.dbi == nullptr) {
        stateInfo.setError(tr("No genome database is open"));
        return;
    }
    ConsequenceAnnotator annotator(genomeConnection.dbi);
    consequences = annotator.annotate(sequenceId, position, ref, alts, stateInfo);
}

Task::ReportResult AnnotateVariantTask::report() {
    // Emitted without a look at the task's state, so a receiver must check for error or
    // cancellation before it reads empty consequences as no effect.
    Q_EMIT si_reported();
    return ReportDone;
}

} // namespace Gix
