#include "GixFormat/fasta/importfastasequencetask.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"

namespace Gix {

ImportFastaSequenceTask::ImportFastaSequenceTask(const QString& dbiUrl, const QString& alias, const GUrl& fastaUrl)
    : FastaImportTask(fastaUrl, QLatin1String(GixDbiFactoryIds::SQLite), dbiUrl, false,
                      tr("Import FASTA sequence %1 -> %2").arg(fastaUrl.getURLString(), alias)),
      alias(alias) {
}

void ImportFastaSequenceTask::run() {
    FastaImportTask::run();
    if (!stateInfo.isCanceledOrFailed() && !sequenceDataSeen) {
        stateInfo.setError(tr("FASTA file contains no sequence: %1").arg(getFastaUrl().getURLString()));
    }
}

void ImportFastaSequenceTask::onFastaData(qint64 position, bool isSequence, const char* data, int length,
                                          GixOpStatus& os) {
    FastaImportTask::onFastaData(position, isSequence, data, length, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), );
    if (isSequence) {
        sequenceDataSeen = true;
        return;
    }
    headerCount++;
    if (headerCount == 1) {
        applyAlias(os);
        return;
    }
    os.setError(tr("FASTA file contains multiple sequences: %1").arg(getFastaUrl().getURLString()));
}

// The alias replaces the raw header as the sequence name before any data
// arrives; the header itself stays in the "fasta-header" attribute.
void ImportFastaSequenceTask::applyAlias(GixOpStatus& os) {
    GixSequenceDbi* sequenceDbi = getConnection()->dbi->getSequenceDbi();
    GixSequence sequence = sequenceDbi->getSequenceObject(getCurrentSequenceId(), os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    coreLog.trace(QStringLiteral("Aliasing fasta sequence %1 to %2").arg(sequence.name, alias));
    sequence.name = alias;
    sequenceDbi->updateSequenceObject(sequence, os);
}

} // namespace Gix
