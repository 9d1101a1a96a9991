/*
 * Converts a stored strand number without an error path: 0 becomes Direct.
 */
#include "GixCore/dbi/gixstrand.h"

namespace Gix {

GixStrand strandFromStored(qint32 stored) {
    return stored == static_cast<qint32>(GixStrand::Complementary) ? GixStrand::Complementary : GixStrand::Direct;
}

} // namespace Gix
