/*
 * Hands the text to AbstractStringId, whose rule makes an empty alphabet invalid.
 */
#include "GixCore/dbi/gixalphabetid.h"

namespace Gix {

GixAlphabetId::GixAlphabetId(const QString& id)
    : AbstractStringId(id) {
}

GixAlphabetId::~GixAlphabetId() = default;

} // namespace Gix
