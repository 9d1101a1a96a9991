#pragma once

#include <QString>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"

namespace Gix {

class VariationReader;

// Reads one SNP file into a session database as one variant track per
// chromosome, resolving chromosome names among the genome database's
// sequences. The reader is looked up by `formatName` at construction; an
// unknown name fails the task at once ("Can not found parser for SNP file"),
// so it never runs. Holds its own user of the session connection until it is
// destroyed; opens the genome database only while it runs.
class ImportSnpTrackTask : public Task {
    Q_OBJECT
public:
    ImportSnpTrackTask(const GUrl& snpUrl, const QString& formatName, const GixDbiConnection& sessionConnection,
                       const GUrl& databaseUrl);

    void run() override;

private:
    GUrl snpUrl;
    VariationReader* reader = nullptr;
    GixDbiConnection sessionConnection;
    GixDbiRef databaseRef;
};

} // namespace Gix
