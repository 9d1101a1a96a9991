#pragma once

#include <QList>
#include <QString>

#include "GixCore/globals/gurl.h"

namespace Gix {

// One chromosome of a genome database to be created: its FASTA file, stored
// under `alias`, and the annotation files whose genes go on that sequence.
struct ChromosomeInput {
    QString alias;
    GUrl fastaUrl;
    // In the order the user added them; imported in that order.
    QList<GUrl> annotationUrls;
};

} // namespace Gix
