#pragma once

#include <QString>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"
#include "MorvFormat/referencecheck.h"

namespace Gix {

class VariationReader;

// Reads one SNP file into a session database as one variant track per
// chromosome, resolving chromosome names among the genome database's
// sequences. The reader is looked up by `formatName` at construction; an
// unknown name fails the task at once ("Can not found parser for SNP file"),
// so it never runs. Holds its own user of the session connection until it is
// destroyed; opens the genome database only while it runs. A file most of
// whose REFs disagree with the genome fails the task unless `referenceCheck`
// is ReferenceCheck::Warn.
class ImportSnpTrackTask : public Task {
    Q_OBJECT
public:
    ImportSnpTrackTask(const GUrl& snpUrl, const QString& formatName, const GixDbiConnection& sessionConnection,
                       const GUrl& databaseUrl, ReferenceCheck referenceCheck = ReferenceCheck::Error);

    void run() override;

    // Whether the task failed for the file's REFs alone: run with
    // ReferenceCheck::Warn it would have stored the file.
    bool isRefusedForReferences() const { return refusedForReferences; }

private:
    GUrl snpUrl;
    VariationReader* reader = nullptr;
    GixDbiConnection sessionConnection;
    GixDbiRef databaseRef;
    ReferenceCheck referenceCheck;
    bool refusedForReferences = false;
};

} // namespace Gix
