#pragma once

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/task.h"
#include "MorvCore/createdatabasesettings.h"

namespace Gix {

// Creates a genome database file, then imports the chromosome inputs one
// after another in list order, then the annotation files that name their
// own chromosomes, and marks the file as a genome database last. Succeeds
// only when the file was created and every import succeeded; otherwise its
// error names the chromosome, the import with its file, and the import's
// error. The file stays on disk with what was stored before a failure, but
// without the marker: Database::load refuses it.
class CreateDatabaseTask : public Task {
    Q_OBJECT
public:
    explicit CreateDatabaseTask(const CreateDatabaseSettings& settings);

    // Creates the file on the GUI thread; the imports open their own
    // connections.
    void prepare() override;
    // Marks the file once every import succeeded; lets the file go in any case.
    ReportResult report() override;

private:
    CreateDatabaseSettings settings;
    // Held from the file's creation to its marking: the file stays open,
    // locked against other processes, and is never taken for a leftover of a
    // killed run meanwhile.
    GixDbiConnection connection;
};

} // namespace Gix
