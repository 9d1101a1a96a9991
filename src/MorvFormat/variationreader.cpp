#include "MorvFormat/variationreader.h"

namespace Gix {

VariationReader::VariationReader(QObject* parent)
    : QObject(parent) {
}

void VariationReader::readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi, GixOpStatus& os) {
    // Refused or not, the error on `os` says it all.
    readVariants(adapter, sessionDbi, genomeDbi, ReferenceCheck::Error, os);
}

} // namespace Gix
