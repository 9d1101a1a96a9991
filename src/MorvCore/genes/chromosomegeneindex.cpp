/*
 * Builds, for one sequence, a table of which genes lie where, and answers position and region
 * queries from it. load() maps every feature span to its top-level ancestor, the gene, gathers
 * each gene's exons and coding region, then sweeps over the span boundaries to cut the sequence
 * into segments with a constant set of genes. Queries find their segment by binary search and map
 * its entries to genes. Keys, strand and coding phases are read from the store when a gene is
 * first asked for, so load() must come first and the store must stay usable afterwards.
 */
#include "MorvCore/genes/chromosomegeneindex.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "GixCore/dbi/gixdatatype.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/genes/genelookup.h"

namespace Gix {

namespace {

// A feature of a gene starting (+1) or ending (-1) at a position.
struct Boundary {
    qint64 position = 0;
    quint32 gene = 0;
    qint32 delta = 0;
};

// The top-level ancestor of the span at `index`: the climb goes through the
// sequence's own spans, reading from the store only a parent that lies
// elsewhere. A missing parent, or a chain that loops, ends the climb at the
// last feature reached.
qint64 topLevelAncestor(GixFeatureDbi* featureDbi, const std::vector<GixFeatureSpan>& spans,
                        const QHash<qint64, size_t>& indexById, size_t index, GixOpStatus& os) {
    // Genes are a few levels deep: climb the sequence's own spans without
    // recording the way, and take the careful climb below only for a chain
    // that is long (a loop), or that leaves the sequence.
    constexpr int kShortChain = 16;
    // For an exon 12 under transcript 11 under gene 10, `top` goes 12, 11, 10 and the climb ends
    // when `above` is 0. `top` moves up only once the parent is found among the spans.
    qint64 top = spans[index].id;
    qint64 above = spans[index].parentId;
    for (int depth = 0; depth < kShortChain && above != 0; depth++) {
        const auto local = indexById.constFind(above);
        if (local == indexById.constEnd()) {
            break;
        }
        top = above;
        above = spans[local.value()].parentId;
    }
    if (above == 0) {
        return top;
    }
    // Starts again from the span itself, because the short climb kept no record of the features it
    // passed and may already have gone round a loop.
    qint64 current = spans[index].id;
    qint64 parent = spans[index].parentId;
    QSet<qint64> climbed{current};
    // With spans 1 and 2 naming each other as parent, a climb from 1 moves to 2, finds 1 already
    // climbed and returns 2.
    while (parent != 0 && !climbed.contains(parent)) {
        const auto local = indexById.constFind(parent);
        qint64 grandparent = 0;
        if (local != indexById.constEnd()) {
            grandparent = spans[local.value()].parentId;
        } else {
            const GixFeature feature = featureDbi->getFeature(makeDataId(parent, GixDataTypes::Feature), os);
            // Leaves before `current` moves, so a parent that cannot be read never becomes the
            // gene. A storage error stays on `os`, where load() looks for it after each climb.
            if (os.isCanceledOrFailed() || feature.id.isEmpty()) {
                break;
            }
            grandparent = dbIdOf(feature.parentId);
        }
        climbed.insert(parent);
        current = parent;
        parent = grandparent;
    }
    return current;
}

} // namespace

void ChromosomeGeneIndex::load(GixFeatureDbi* store, const GixDataId& sequenceId, GixOpStatus& os) {
    featureDbi = store;
    genes.clear();
    segments.clear();
    segmentGenes.clear();
    if (featureDbi == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    std::vector<GixFeatureSpan> spans = featureDbi->getFeatureSpans(sequenceId, os);
    const QSet<qint64> codingRegions = os.isCanceledOrFailed() ? QSet<qint64>() : codingRegionIds(featureDbi, sequenceId, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    // Row order is the order the store adds children in, which a lookup by
    // parent yields too.
    std::sort(spans.begin(), spans.end(), [](const GixFeatureSpan& a, const GixFeatureSpan& b) { return a.id < b.id; });
    QHash<qint64, size_t> indexById;
    indexById.reserve(qsizetype(spans.size()));
    for (size_t i = 0; i < spans.size(); i++) {
        indexById.insert(spans[i].id, i);
    }
    QHash<qint64, quint32> geneNumbers;
    std::vector<quint32> geneOfSpan(spans.size());
    for (size_t i = 0; i < spans.size(); i++) {
        const qint64 top = topLevelAncestor(featureDbi, spans, indexById, i, os);
        if (os.isCanceledOrFailed()) {
            // The segments are still empty here, so clearing the genes is enough to leave the
            // whole index empty.
            genes.clear();
            return;
        }
        // Genes get their numbers in the order their first span appears. Spans 10, 11 (child of
        // 10) and 20 give geneOfSpan 0, 0, 1.
        auto number = geneNumbers.constFind(top);
        if (number == geneNumbers.constEnd()) {
            number = geneNumbers.insert(top, quint32(genes.size()));
            genes.push_back(Gene{top, 0, GeneInfo(), false});
        }
        geneOfSpan[i] = number.value();
    }
    // Exons in breadth-first order below each gene, as the gene lookup
    // reads them; the first coding region is the gene's.
    QHash<qint64, QVector<size_t>> children;
    // The spans are sorted by id, so each parent's list of children is in id order as well.
    for (size_t i = 0; i < spans.size(); i++) {
        if (spans[i].parentId != 0) {
            children[spans[i].parentId].append(i);
        }
    }
    for (Gene& gene : genes) {
        const auto own = indexById.constFind(gene.id);
        QVector<qint64> queue{gene.id};
        // The queue grows while it is walked, so its size is read again on each round. Parts are
        // visited level by level.
        for (qsizetype q = 0; q < queue.size(); q++) {
            for (const size_t child : children.value(queue.at(q))) {
                const GixFeatureSpan& part = spans[child];
                // Skips a part already queued; without this, features that are each other's
                // ancestors would keep the queue growing for ever.
                if (part.id == gene.id || queue.contains(part.id)) {
                    continue;
                }
                queue.append(part.id);
                // Every descendant that is not a coding region counts as an exon here, whatever
                // its level below the gene.
                if (!codingRegions.contains(part.id)) {
                    gene.info.exons.append(part.region);
                } else if (gene.info.codingRegion.length <= 0) {
                    gene.info.codingRegion = part.region;
                    gene.codingRegionId = part.id;
                }
            }
        }
        // A gene whose own feature lies on another sequence has no span here; its strand then
        // waits for readDetails().
        if (own != indexById.constEnd()) {
            gene.info.strand = spans[own.value()].strand;
            gene.strandKnown = true;
        }
        // The union starts from the first exon rather than from an empty region, so that only real
        // spans go into it.
        gene.info.region = !gene.info.exons.isEmpty() ? gene.info.exons.first()
                           : own != indexById.constEnd() ? spans[own.value()].region
                                                         : GixRegion();
        for (const GixRegion& exon : std::as_const(gene.info.exons)) {
            gene.info.region = GixRegion::united(gene.info.region, exon);
        }
    }

    std::vector<Boundary> boundaries;
    boundaries.reserve(2 * spans.size());
    for (size_t i = 0; i < spans.size(); i++) {
        // Empty spans cover no position and are left out. This also means that a feature's end is
        // always at a later position than its start, so its +1 is applied before its -1 and no
        // cover count drops below zero.
        if (spans[i].region.length > 0) {
            boundaries.push_back(Boundary{spans[i].region.start, geneOfSpan[i], +1});
            boundaries.push_back(Boundary{spans[i].region.endPos(), geneOfSpan[i], -1});
        }
    }
    std::sort(boundaries.begin(), boundaries.end(),
              [](const Boundary& a, const Boundary& b) { return a.position < b.position; });
    // Per gene, how many of its features cover the sweep's position.
    std::vector<qint32> cover(genes.size(), 0);
    std::vector<quint32> present;
    for (size_t i = 0; i < boundaries.size();) {
        const qint64 position = boundaries[i].position;
        // Applies all boundaries at one position before a segment is written, so their order among
        // themselves does not matter. A gene with one exon ending where the next begins may leave
        // `present` and come back, but it is in the finished segment.
        for (; i < boundaries.size() && boundaries[i].position == position; i++) {
            const Boundary& boundary = boundaries[i];
            const qint32 before = cover[boundary.gene];
            cover[boundary.gene] += boundary.delta;
            if (before == 0 && cover[boundary.gene] > 0) {
                present.push_back(boundary.gene);
            } else if (before > 0 && cover[boundary.gene] == 0) {
                present.erase(std::find(present.begin(), present.end(), boundary.gene));
            }
        }
        // With gene 0 on 100 to 150 and gene 1 on 120 to 200, the segments are 100 {0}, 120 {0,
        // 1}, 150 {1} and 200 {}. The last one is always empty, so positions beyond the final
        // feature find no genes.
        segments.push_back(Segment{position, segmentGenes.size(), present.size()});
        segmentGenes.insert(segmentGenes.end(), present.begin(), present.end());
    }
}

// Collects everything from the store before writing to `gene`. A failed read thus leaves the gene
// without details, and a later query tries again.
void ChromosomeGeneIndex::readDetails(Gene& gene, GixOpStatus& os) {
    const GixDataId id = makeDataId(gene.id, GixDataTypes::Feature);
    // A gene whose feature lies on another sequence is read for its strand.
    const GixStrand strand = gene.strandKnown ? gene.info.strand : featureDbi->getFeature(id, os).location.strand;
    const QList<GixFeatureKey> keys = featureDbi->getFeatureKeys(id, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    const QString phases = gene.codingRegionId == 0
                               ? QString()
                               : codingPhasesKey(featureDbi, makeDataId(gene.codingRegionId, GixDataTypes::Feature), os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    gene.info.strand = strand;
    setGeneKeys(keys, gene.info);
    // Must come after the strand is set, because the coding segments are laid out in transcription
    // order.
    gene.info.setCodingSegments(phases);
    gene.detailed = true;
}

std::vector<quint32> ChromosomeGeneIndex::genesOverlapping(const GixRegion& region) const {
    std::vector<quint32> found;
    if (region.length <= 0 || segments.empty()) {
        return found;
    }
    // Finds the first segment starting after the region's start, then steps back to the one
    // holding that start. With segments at 100, 120, 150 and 200, a region from 130 to 160 begins
    // at 120 and also takes in 150. A region starting before the first segment begins with that
    // segment.
    auto segment = std::upper_bound(segments.cbegin(), segments.cend(), region.start,
                                    [](qint64 value, const Segment& s) { return value < s.start; });
    if (segment != segments.cbegin()) {
        --segment;
    }
    for (; segment != segments.cend() && segment->start < region.endPos(); ++segment) {
        found.insert(found.end(), segmentGenes.cbegin() + qsizetype(segment->first),
                     segmentGenes.cbegin() + qsizetype(segment->first + segment->count));
    }
    // A gene that spans several segments was added once for each.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// `number` is not checked and must be below geneCount(). The pointer returned leads into the index
// and is valid only until the next load().
const GeneInfo* ChromosomeGeneIndex::gene(quint32 number, GixOpStatus& os) {
    Gene& entry = genes[number];
    if (!entry.detailed) {
        readDetails(entry, os);
        if (os.isCanceledOrFailed()) {
            return nullptr;
        }
    }
    return &entry.info;
}

QList<GeneInfo> ChromosomeGeneIndex::genesAt(qint64 position, GixOpStatus& os) {
    const auto after = std::upper_bound(segments.cbegin(), segments.cend(), position,
                                        [](qint64 value, const Segment& segment) { return value < segment.start; });
    // The position lies before the first feature, so there is no segment to step back to.
    if (after == segments.cbegin() || os.isCanceledOrFailed()) {
        return QList<GeneInfo>();
    }
    const Segment& segment = *(after - 1);
    QList<GeneInfo> found;
    found.reserve(qsizetype(segment.count));
    for (size_t i = segment.first; i < segment.first + segment.count; i++) {
        Gene& gene = genes[segmentGenes[i]];
        if (!gene.detailed) {
            readDetails(gene, os);
            if (os.isCanceledOrFailed()) {
                return QList<GeneInfo>();
            }
        }
        found.append(gene.info);
    }
    // A segment lists its genes in the order the sweep met them, so the order promised to callers
    // is made here.
    std::stable_sort(found.begin(), found.end(), [](const GeneInfo& a, const GeneInfo& b) {
        return a.region.start != b.region.start ? a.region.start < b.region.start : a.region.endPos() < b.region.endPos();
    });
    return found;
}

} // namespace Gix
