/*
 * Flattens a transcript into the feature list of a gene record: the gene, its coding region when
 * it has one, then the exons. Local helpers turn inclusive bounds into keyless features on the
 * transcript's strand, and toGeneRecord hangs the keys on the first two kinds. The transcript
 * itself is only read.
 */
#include "MorvFormat/annotatedtranscript.h"

#include "MorvFormat/codingframe.h"
#include "MorvFormat/generecordkeys.h"

namespace Gix {

namespace {

GixFeatureLocation locationOf(GixStrand strand, qint64 start, qint64 end) {
    // A region takes a start and a length, and both bounds are inclusive: 101..200 gives 200 - 101
    // + 1 = 100 bases.
    return GixFeatureLocation(strand, GixRegion(start, end - start + 1));
}

FeatureWithKeys featureAt(GixStrand strand, qint64 start, qint64 end) {
    FeatureWithKeys part;
    part.feature.location = locationOf(strand, start, end);
    return part;
}

} // namespace

QList<FeatureWithKeys> AnnotatedTranscript::toGeneRecord() const {
    QList<FeatureWithKeys> record;
    record.reserve(qsizetype(exons.size()) + 2);
    FeatureWithKeys gene = featureAt(strand, start, end);
    gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kName), transcriptId));
    // An empty name, id or type adds no key at all, so a reader of the record never meets one of
    // these keys with an empty value.
    if (!geneName.isEmpty()) {
        gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kNote), geneName));
        // The note of a gene format record is a description: this says the
        // note is the gene's name.
        gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kGene), geneName));
    }
    if (!geneId.isEmpty()) {
        gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kAccession), geneId));
    }
    if (!type.isEmpty()) {
        gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kType), type));
    }
    record.append(gene);
    if (hasCodingRegion()) {
        FeatureWithKeys coding = featureAt(strand, codingStart, codingEnd);
        coding.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kName),
                                           QLatin1String(GeneRecordKeys::kCodingRegionName)));
        if (!codingPhases.empty()) {
            coding.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kPhases),
                                               CodingFrame::phasesText(codingPhases)));
        }
        record.append(coding);
    }
    // Exons carry no keys and keep the transcript's order, ascending by start on either strand.
    for (const Interval& exon : exons) {
        record.append(featureAt(strand, exon.start, exon.end));
    }
    return record;
}

} // namespace Gix
