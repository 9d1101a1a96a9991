#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixstrand.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;

// Where a position lies in one transcript. Exon and intron numbers count
// from the transcript's 5' end, so they run backwards along the sequence on
// the minus strand.
struct GenePlace {
    enum class Part {
        Exon,
        Intron,
        // Within the gene feature but outside its exons' span, or in a gene
        // without exons.
        NoExon,
    };
    // Only meaningful in an exon.
    enum class Coding {
        CodingRegion,
        FivePrimeUtr,
        ThreePrimeUtr,
        // The transcript has no coding region.
        NonCoding,
    };

    Part part = Part::NoExon;
    // 1-based; 0 for NoExon.
    int number = 0;
    // For an exon, its index into GeneInfo::exons; -1 otherwise.
    qsizetype exonIndex = -1;
    // Exons of the transcript for an exon or NoExon, introns for an intron.
    int count = 0;
    Coding coding = Coding::NonCoding;
};

// One gene of a genome database as the gene lookup reads it: the keys of its
// top-level feature and the regions of its exons.
class GeneInfo {
public:
    // The coding region's part in one exon.
    struct CodingSegment {
        GixRegion region;
        // Bases at the segment's 5' end that end the codon begun before it:
        // 0, 1 or 2.
        int phase = 0;
    };

    // True when an exon contains `position` (start <= position < start +
    // length); a gene without exons has none there.
    bool hasExonAt(qint64 position) const;

    // Where `position` lies. Overlapping exons (a damaged annotation) count
    // as the first in transcription order that holds the position.
    GenePlace placeAt(qint64 position) const;
    // The 1-based number, in transcription order, of exons[index]; 0 for an
    // index out of range.
    int exonNumber(qsizetype index) const;
    bool hasCodingRegion() const { return codingRegion.length > 0; }
    // Sets codingSegments from the exons, the coding region and the strand,
    // with the phases of `storedPhases` (the coding region's key "phase")
    // where it holds one per segment, else frame 0 from the 5' end.
    void setCodingSegments(const QString& storedPhases);

    // Values of the gene feature's keys "name", "accession", "note",
    // "type" and "gene"; empty when absent. A transcript of a GTF, GFF3 or
    // BED file has its id as name and its gene's name as note and as gene;
    // a gene of the gene format, its name as name and its description as
    // note. Databases made before transcripts kept "gene" lack it.
    QString name;
    QString accession;
    QString note;
    QString type;
    QString geneName;
    // The gene feature's strand.
    GixStrand strand = GixStrand::Direct;
    // The smallest region holding every exon; the gene feature's own region
    // when it has no exon.
    GixRegion region;
    // The regions of the gene's descendant features in breadth-first order,
    // leaving out its coding region (the descendant with a key "name" of
    // value "CDS"): a coding region spans the introns between its exons.
    QVector<GixRegion> exons;
    // That coding region; length 0 when the gene has none.
    GixRegion codingRegion;
    // Its parts in the exons in transcription order, 5' to 3'.
    QVector<CodingSegment> codingSegments;

private:
    // Indexes into exons in transcription order.
    QVector<qsizetype> transcriptionOrder() const;
};

// "exon 2 of 5, coding region", "exon 1 of 3, 5' UTR", "intron 4 of 11",
// "outside the exons": the place as the report words it.
QString describePlace(const GenePlace& place);

// The genes having a feature (the gene itself or one of its parts) that
// overlaps `region` on the sequence `sequenceId` (empty: on any sequence),
// each once, in the order the feature store first yields one of their
// features. A region of length 0 or less overlaps nothing. Empty on a storage
// error, which stays on `os`; a status that already failed gives an empty
// list without touching storage.
QList<GeneInfo> findGenes(const GixRegion& region, const GixDataId& sequenceId, GixFeatureDbi* featureDbi,
                          GixOpStatus& os);

// The row ids of the features of `sequenceId` that are a gene's coding
// region: those with a key "name" of value "CDS". Empty on a storage error,
// which stays on `os`.
QSet<qint64> codingRegionIds(GixFeatureDbi* featureDbi, const GixDataId& sequenceId, GixOpStatus& os);

} // namespace Gix
