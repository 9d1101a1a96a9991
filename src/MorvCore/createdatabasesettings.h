#pragma once

#include <QList>

#include "GixCore/globals/gurl.h"
#include "MorvCore/chromosomeinput.h"

namespace Gix {

// What a genome database is created from: the new file and the chromosomes,
// imported in list order, then the annotation files that name their own
// chromosomes (GTF, GFF3, BED, or a gene format file paired with no input),
// in list order once every sequence is stored.
struct CreateDatabaseSettings {
    GUrl databaseUrl;
    QList<ChromosomeInput> inputs;
    QList<GUrl> annotationUrls;
};

} // namespace Gix
