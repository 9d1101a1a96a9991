#pragma once

#include <QList>

#include "GixCore/globals/gurl.h"
#include "MorvCore/chromosomeinput.h"

namespace Gix {

// What a genome database is created from: the new file and the chromosomes,
// imported in list order.
struct CreateDatabaseSettings {
    GUrl databaseUrl;
    QList<ChromosomeInput> inputs;
};

} // namespace Gix
