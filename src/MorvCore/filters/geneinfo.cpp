/*
 * Tests a position against a gene's exons one by one, and answers a region query through a
 * GeneLookup that lives for that one call.
 */
#include "MorvCore/filters/geneinfo.h"

#include "MorvCore/filters/genelookup.h"

namespace Gix {

bool GeneInfo::hasExonAt(qint64 position) const {
    for (const GixRegion& exon : exons) {
        if (exon.start <= position && position < exon.endPos()) {
            return true;
        }
    }
    return false;
}

QList<GeneInfo> findGenes(const GixRegion& region, const GixDataId& sequenceId, GixFeatureDbi* featureDbi,
                          GixOpStatus& os) {
    return GeneLookup(featureDbi, sequenceId).findGenes(region, os);
}

} // namespace Gix
