/*
 * Attaches the sequence interface to its root database through GixChildDbi.
 */
#include "GixCore/dbi/gixsequencedbi.h"

namespace Gix {

GixSequenceDbi::GixSequenceDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixSequenceDbi::~GixSequenceDbi() = default;

} // namespace Gix
