#pragma once

#include <QByteArray>
#include <QList>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/task.h"
#include "MorvCore/consequence/transcriptconsequence.h"

namespace Gix {

// What one variant does to the transcripts at and near it, worked out on a
// worker thread: the annotator first reads the gene index of the variant's
// whole chromosome, a few tenths of a second on a human chromosome, too
// long for the GUI thread that opens a report.
class AnnotateVariantTask : public Task {
    Q_OBJECT
public:
    // The variant at 1-based `position` of `sequenceId` in the genome
    // database `genome`, with its alleles as ConsequenceAnnotator::annotate
    // takes them. The connection keeps the database open while the task
    // lives.
    AnnotateVariantTask(const GixDbiConnection& genome, const GixDataId& sequenceId, qint64 position,
                        const QByteArray& ref, const QList<QByteArray>& alts);
    ~AnnotateVariantTask() override;

    void run() override;
    // Tells whoever waits for the consequences, on the GUI thread.
    ReportResult report() override;

    // After the run stage: every allele's entries, empty when canceled or
    // failed (the error is the task's).
    const VariantConsequences& getConsequences() const { return consequences; }

Q_SIGNALS:
    // From report(), canceled, failed or not.
    void si_reported();

private:
    GixDbiConnection genomeConnection;
    GixDataId sequenceId;
    qint64 position = 0;
    QByteArray ref;
    QList<QByteArray> alts;
    VariantConsequences consequences;
};

} // namespace Gix
