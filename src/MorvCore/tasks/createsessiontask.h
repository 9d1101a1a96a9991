#pragma once

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/task.h"
#include "MorvCore/createsessionsettings.h"

namespace Gix {

// Creates a session database file, imports the SNP files one after another
// in list order, then names the genome database in it and marks it as a
// session, last. Does not open the session: a LoadSessionTask does that
// afterwards. Fails with the first failed import's error as
// "Subtask {ImportSnpTrackTask} is failed: %2"; the file stays on disk with
// the tracks of the imports before it, but without the markers:
// Session::load refuses it. An SNP file given twice, by the same path or
// another, is refused before anything is written.
class CreateSessionTask : public Task {
    Q_OBJECT
public:
    explicit CreateSessionTask(const CreateSessionSettings& settings);

    // Checks the genome database and creates the file on the GUI thread; the
    // imports share the session connection and open the genome database
    // themselves.
    void prepare() override;
    // Marks the file once every import succeeded; lets the file go in any case.
    ReportResult report() override;

    // Whether the creation failed for the REFs of an SNP file alone: created
    // again with ReferenceCheck::Warn it would import that file.
    bool isRefusedForReferences() const;

private:
    CreateSessionSettings settings;
    // Held from the file's creation to its marking, after the imports: the
    // file stays open, locked against other processes, all along.
    GixDbiConnection connection;
};

} // namespace Gix
