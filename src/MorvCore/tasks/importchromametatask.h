#pragma once

#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"
#include "MorvCore/chromosomeinput.h"

namespace Gix {

// Imports one chromosome into an existing genome database: its FASTA file
// under the alias, then each annotation file onto that sequence, one after
// another in list order, so every features import finds the sequence the
// FASTA import has just named.
//
// The first import that fails or is canceled fails this task with
// "Subtask {<import name>} is failed: <error>" (or "... is canceled"), the
// import's name naming its file; the imports after it are canceled, since
// they would only add to an incomplete chromosome.
class ImportChromaMetaTask : public Task {
    Q_OBJECT
public:
    ImportChromaMetaTask(const GUrl& databaseUrl, const ChromosomeInput& input);
};

} // namespace Gix
