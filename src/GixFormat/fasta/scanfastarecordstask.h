#pragma once

#include <QStringList>

#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"

namespace Gix {

// Reads the names the records of a FASTA file would be imported under
// (fastaRecordName), storing nothing, so that the user sees what a file holds
// before choosing it. Only header lines are looked at: sequence data is
// searched block by block for the next '>', the byte a header line starts
// with, so a pass over a genome of gigabytes runs at the speed of reading
// it. The progress follows the input; a cancel is seen after each
// block.
//
// A file is taken for FASTA when its first byte other than white space (and
// a UTF-8 byte order mark) is '>'. Any other file, one without a record, and a failed read fail the task
// with an error naming the file. The scan checks no more than that: what
// else the import refuses it reports itself.
class ScanFastaRecordsTask : public Task {
    Q_OBJECT
public:
    // Blocks of this size keep memory flat whatever the file's size.
    static constexpr qint64 kBlockSize = 1048576;

    explicit ScanFastaRecordsTask(const GUrl& fastaUrl);

    void run() override;

    const GUrl& getFastaUrl() const { return fastaUrl; }
    // The names in file order, empty for a header without a word. Read it
    // once the task has finished: complete only when it succeeded, the names
    // before the stop when it failed or was canceled.
    const QStringList& getRecordNames() const { return recordNames; }

private:
    GUrl fastaUrl;
    QStringList recordNames;
};

} // namespace Gix
