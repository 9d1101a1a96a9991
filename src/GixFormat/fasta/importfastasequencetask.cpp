/*
 * Imports a FASTA file as chromosomes and settles their names while the records stream in. The
 * base class stores each header or chunk first; onHeader then renames the new sequence,
 * provisionally to the alias for the first record, finally to the record's own name once a second
 * header arrives. finishImport makes the alias final for a file of one record. Final names pass
 * through nameSequence, which refuses an empty or taken one, while renameSequence writes without
 * such checks.
 */
#include "GixFormat/fasta/importfastasequencetask.h"

#include <memory>

#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixFormat/fasta/fastafileadapter.h"

namespace Gix {

// Passes false for createIfMissing: the import expects a database that exists already.
ImportFastaSequenceTask::ImportFastaSequenceTask(const QString& dbiUrl, const QString& alias, const GUrl& fastaUrl)
    : FastaImportTask(fastaUrl, QLatin1String(GixDbiFactoryIds::SQLite), dbiUrl, false,
                      tr("Import FASTA file %1").arg(fastaUrl.getURLString())),
      alias(alias) {
}

void ImportFastaSequenceTask::finishImport(GixOpStatus& os) {
    if (!sequenceDataSeen) {
        os.setError(tr("FASTA file contains no sequence: %1").arg(getFastaUrl().getURLString()));
        return;
    }
    // The alias is final only now: a second record would have replaced it.
    if (headerCount != 1) {
        return;
    }
    // Checked after the record count, because a file of several records does not use the alias and
    // may come without one.
    if (alias.isEmpty()) {
        os.setError(tr("%1: the chromosome of a file of one record needs an alias").arg(getFastaUrl().getURLString()));
        return;
    }
    // The sequence usually bears the alias since its header was read, so renameSequence then finds
    // nothing to write. What this call adds is the check that no other sequence has the name.
    nameSequence(firstSequenceId, alias, os);
}

void ImportFastaSequenceTask::onFastaData(qint64 position, bool isSequence, const char* data, int length,
                                          GixOpStatus& os) {
    // The base class goes first: it creates the sequence whose id onHeader reads through
    // getCurrentSequenceId().
    FastaImportTask::onFastaData(position, isSequence, data, length, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), );
    if (isSequence) {
        sequenceDataSeen = true;
        return;
    }
    onHeader(data, length, os);
}

// The first record takes the alias at once, before any of its data, as a
// file of one record always has; the second header turns the file into one
// of several chromosomes, each named by its own header.
void ImportFastaSequenceTask::onHeader(const char* data, int length, GixOpStatus& os) {
    headerCount++;
    const QString recordName = fastaRecordName(data, length);
    if (headerCount == 1) {
        // Kept because the next header replaces the current id, and the first record may still
        // have to be renamed then.
        firstSequenceId = getCurrentSequenceId();
        firstRecordName = recordName;
        os.setDescription(tr("Reading %1").arg(alias));
        // Not nameSequence: the alias is provisional here, so a clash with it must not yet fail a
        // file that may turn out to hold several records.
        renameSequence(firstSequenceId, alias, os);
        return;
    }
    if (headerCount == 2) {
        // The first record gives up the alias before the second is named. With alias chr2 and
        // records chr1 and chr2, the first goes from chr2 to chr1 here, so the check for the
        // second no longer finds chr2 taken by it.
        nameSequence(firstSequenceId, firstRecordName, os);
    }
    os.setDescription(tr("Reading %1").arg(recordName));
    nameSequence(getCurrentSequenceId(), recordName, os);
}

void ImportFastaSequenceTask::renameSequence(const GixDataId& id, const QString& name, GixOpStatus& os) {
    FileNamingStatus stored = storageStatus(os);
    GixSequenceDbi* sequenceDbi = getConnection()->dbi->getSequenceDbi();
    GixSequence sequence = sequenceDbi->getSequenceObject(id, stored);
    if (stored.isCanceledOrFailed() || sequence.name == name) {
        return;
    }
    coreLog.trace(QStringLiteral("Aliasing fasta sequence %1 to %2").arg(sequence.name, name));
    sequence.name = name;
    sequenceDbi->updateSequenceObject(sequence, stored);
}

// Sessions find a chromosome by its name: a second one of a name would take
// SNPs meant for the first.
void ImportFastaSequenceTask::nameSequence(const GixDataId& id, const QString& name, GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        return;
    }
    const QString fileText = getFastaUrl().getURLString();
    if (name.isEmpty()) {
        os.setError(tr("%1: a record without a name in a file of several chromosomes").arg(fileText));
        return;
    }
    // Tested before the database lookup, which would also find the earlier record of this file and
    // report it as a chromosome from elsewhere.
    if (givenNames.contains(name)) {
        os.setError(tr("%1: a second record named %2; chromosome names must be unique").arg(fileText, name));
        return;
    }
    // The sequence itself is left out of the search, since the first record may already be stored
    // under the alias being checked.
    const GixDataId holder = otherSequenceNamed(name, id, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    if (!holder.isEmpty()) {
        const QString firstFile = sourceFileOf(holder, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        const QString clash = firstFile.isEmpty()
                                  ? tr("%1: a second chromosome named %2").arg(fileText, name)
                                  : tr("%1: a second chromosome named %2 (the first came from %3)")
                                        .arg(fileText, name, firstFile);
        os.setError(clash + tr("; chromosome names must be unique: give one of the files another name with ALIAS=FILE"));
        return;
    }
    givenNames.insert(name);
    renameSequence(id, name, os);
}

GixDataId ImportFastaSequenceTask::otherSequenceNamed(const QString& name, const GixDataId& id, GixOpStatus& os) {
    FileNamingStatus stored = storageStatus(os);
    std::unique_ptr<GixDbiIterator<GixDataId>> named =
        getConnection()->dbi->getObjectDbi()->getObjectsByVisualName(name, GixDataTypes::Sequence, stored);
    // An empty id is returned after an error or cancel too, so the caller has to look at the
    // status before taking it to mean that the name is free.
    while (named != nullptr && !stored.isCanceledOrFailed() && named->hasNext()) {
        const GixDataId found = named->next();
        if (found != id) {
            return found;
        }
    }
    return GixDataId();
}

// Empty for a sequence stored without the attribute, by an older version.
QString ImportFastaSequenceTask::sourceFileOf(const GixDataId& sequenceId, GixOpStatus& os) {
    FileNamingStatus stored = storageStatus(os);
    GixAttributeDbi* attributeDbi = getConnection()->dbi->getAttributeDbi();
    const QList<GixDataId> attributes =
        attributeDbi->getObjectAttributes(sequenceId, QLatin1String(kFileAttribute), stored);
    if (stored.isCanceledOrFailed() || attributes.isEmpty()) {
        return QString();
    }
    return attributeDbi->getStringAttribute(attributes.first(), stored).value;
}

} // namespace Gix
