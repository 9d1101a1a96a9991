/*
 * Reads a session's files through its record interface and lets fromFiles() merge them, giving
 * null on failure or cancel but an empty set of fields when there are no record tables.
 */
#include "MorvCore/view/variantfields.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

std::shared_ptr<const VariantFields> VariantFields::read(GixDbi* sessionDbi, GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    VariantRecordDbi* records = sessionDbi == nullptr ? nullptr : sessionDbi->getVariantRecordDbi();
    if (records == nullptr) {
        return fromFiles({});
    }
    const QList<GixVariantFile> files = records->getFiles(os);
    if (os.hasError()) {
        return nullptr;
    }
    return fromFiles(files);
}

} // namespace Gix
