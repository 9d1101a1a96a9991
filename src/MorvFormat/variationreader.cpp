/*
 * Gives the SNP file readers their common QObject base; the reading itself is left to subclasses.
 */
#include "MorvFormat/variationreader.h"

namespace Gix {

VariationReader::VariationReader(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
