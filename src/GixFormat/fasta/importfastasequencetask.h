#pragma once

#include <QSet>

#include "GixFormat/fasta/fastaimporttask.h"

namespace Gix {

// Imports a FASTA file into a genome database. A file of one record is one
// chromosome, named by `alias`; in a file of several records each record is
// a chromosome named by the first word of its header line (the alias is then
// not used). Either way a chromosome name that the database holds already is
// an error naming the file, the name and the file the first one came from,
// and so is a file without sequence data: the chromosome would be missing.
//
// The data streams through in 1 MiB chunks whatever the genome's size; the
// progress follows the input and the description names the chromosome
// being read.
class ImportFastaSequenceTask : public FastaImportTask {
    Q_OBJECT
public:
    ImportFastaSequenceTask(const QString& dbiUrl, const QString& alias, const GUrl& fastaUrl);

    void onFastaData(qint64 position, bool isSequence, const char* data, int length, GixOpStatus& os) override;

protected:
    void finishImport(GixOpStatus& os) override;

private:
    void onHeader(const char* data, int length, GixOpStatus& os);
    void renameSequence(const GixDataId& id, const QString& name, GixOpStatus& os);
    // Renames the sequence `id` to its final `name`, unless the name is empty
    // or another sequence has it already.
    void nameSequence(const GixDataId& id, const QString& name, GixOpStatus& os);
    // A sequence other than `id` named `name`; empty when there is none.
    GixDataId otherSequenceNamed(const QString& name, const GixDataId& id, GixOpStatus& os);
    QString sourceFileOf(const GixDataId& sequenceId, GixOpStatus& os);

    QString alias;
    int headerCount = 0;
    bool sequenceDataSeen = false;
    // The first record, named by the alias until a second record shows that
    // the file holds several chromosomes.
    GixDataId firstSequenceId;
    QString firstRecordName;
    // The names this file has given, to tell a name repeated within the
    // file from one that another file gave.
    QSet<QString> givenNames;
};

} // namespace Gix
