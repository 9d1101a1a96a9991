#pragma once

#include <QtGlobal>

namespace Gix {

enum class GixStrand : qint32 {
    Direct = 1,
    Complementary = -1,
};

// Stored strands are trusted only for -1: every other stored value reads
// back as Direct.
GixStrand strandFromStored(qint32 stored);

} // namespace Gix
