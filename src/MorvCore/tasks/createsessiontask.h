#pragma once

#include "GixCore/globals/task.h"
#include "MorvCore/createsessionsettings.h"

namespace Gix {

// Creates a session database file naming the genome database, then imports
// the SNP files one after another in list order. Does not open the session:
// a LoadSessionTask does that afterwards. Fails with the first failed
// import's error as "Subtask {ImportSnpTrackTask} is failed: %2"; the file
// stays on disk with the tracks of the imports before it.
class CreateSessionTask : public Task {
    Q_OBJECT
public:
    explicit CreateSessionTask(const CreateSessionSettings& settings);

    // Checks the genome database and creates the file on the GUI thread; the
    // imports share the session connection and open the genome database
    // themselves.
    void prepare() override;

private:
    CreateSessionSettings settings;
};

} // namespace Gix
