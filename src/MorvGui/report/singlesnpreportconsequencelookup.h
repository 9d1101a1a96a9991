#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <thread>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/taskstateinfo.h"
#include "MorvCore/consequence/transcriptconsequence.h"

namespace Gix {
namespace SingleSnpReportNS {

// What one variant does to the transcripts at and near it, worked out on a
// thread of its own: the annotator first reads the gene index of the
// variant's whole chromosome, a few tenths of a second on a human
// chromosome, too long for the GUI thread that opens the report. Not a
// scheduler task, which Exit would ask the user to stop: the lookup belongs
// to its report and ends with it.
class ConsequenceLookup : public QObject {
    Q_OBJECT
public:
    // Starts on the variant at 1-based `position` of `sequenceId` in the
    // genome database `genome`, with its alleles as
    // ConsequenceAnnotator::annotate takes them. The connection keeps the
    // database open while the lookup lives.
    ConsequenceLookup(const GixDbiConnection& genome, const GixDataId& sequenceId, qint64 position,
                      const QByteArray& ref, const QList<QByteArray>& alts, QObject* parent);
    // Cancels the lookup and waits for its thread.
    ~ConsequenceLookup() override;

    // After si_finished: every allele's entries; empty on an error.
    const VariantConsequences& getConsequences() const { return consequences; }
    // After si_finished: the storage error met, or empty.
    QString getError() const { return status.getError(); }

Q_SIGNALS:
    // On the GUI thread, once the thread is done.
    void si_finished();

private:
    GixDbiConnection genomeConnection;
    TaskStateInfo status;
    // Written by the thread, read only after si_finished.
    VariantConsequences consequences;
    std::thread worker;
};

} // namespace SingleSnpReportNS
} // namespace Gix
