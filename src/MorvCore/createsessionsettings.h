#pragma once

#include <QList>
#include <QString>

#include "GixCore/globals/gurl.h"
#include "MorvFormat/referencecheck.h"

namespace Gix {

// What a session is created from: the genome database it names, the new
// session file, and the SNP files read with the reader named `snpFormat`
// (a name of the variation reader registry), imported in list order.
struct CreateSessionSettings {
    GUrl databaseUrl;
    GUrl sessionUrl;
    QList<GUrl> snpFileUrls;
    QString snpFormat;
    // Where the session file is to live when `sessionUrl` is a part file
    // renamed over it once made; empty when it is made in place. The genome
    // database is named relative to this file's folder.
    GUrl finalSessionUrl = GUrl();
    // What becomes of an SNP file most of whose REFs disagree with the genome.
    ReferenceCheck referenceCheck = ReferenceCheck::Error;
};

} // namespace Gix
