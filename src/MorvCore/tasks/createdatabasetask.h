#pragma once

#include "GixCore/globals/task.h"
#include "MorvCore/createdatabasesettings.h"

namespace Gix {

// Creates a genome database file with its marker, then imports the
// chromosome inputs one after another in list order, then the annotation
// files that name their own chromosomes. Succeeds only when the
// file was created and every import succeeded; otherwise its error names the
// chromosome, the import with its file, and the import's error. The file
// stays on disk with what was stored before a failure.
class CreateDatabaseTask : public Task {
    Q_OBJECT
public:
    explicit CreateDatabaseTask(const CreateDatabaseSettings& settings);

    // Creates the file on the GUI thread; the imports open their own
    // connections.
    void prepare() override;

private:
    CreateDatabaseSettings settings;
};

} // namespace Gix
