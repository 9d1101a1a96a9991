#pragma once

#include <QString>

namespace Gix {

// The first line of a gene annotation file: the chromosome it annotates.
struct GeneHeader {
    QString sequenceName;
    qint64 length = 0;
};

} // namespace Gix
