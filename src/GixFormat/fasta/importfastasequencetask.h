#pragma once

#include "GixFormat/fasta/fastaimporttask.h"

namespace Gix {

// Imports a FASTA file of one chromosome into a genome database, naming its
// sequence by `alias`. A second record in the file is an error, and so is a
// file without sequence data: the chromosome would be missing.
class ImportFastaSequenceTask : public FastaImportTask {
    Q_OBJECT
public:
    ImportFastaSequenceTask(const QString& dbiUrl, const QString& alias, const GUrl& fastaUrl);

    void run() override;
    void onFastaData(qint64 position, bool isSequence, const char* data, int length, GixOpStatus& os) override;

private:
    void applyAlias(GixOpStatus& os);

    QString alias;
    int headerCount = 0;
    bool sequenceDataSeen = false;
};

} // namespace Gix
