#include "MorvCore/genes/geneplaceindex.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

#include "GixCore/dbi/gixdatatype.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/genes/geneinfo.h"

namespace Gix {

namespace {

// The places, as bits of a segment and of one gene's state in the sweep.
enum PlaceBit : int { kInGeneBit, kInExonBit, kInCodingExonBit, kInUntranslatedExonBit, kInIntronBit, kPlaceBits };

constexpr quint8 bit(PlaceBit place) {
    return quint8(1u << place);
}

// How many features of each kind of one gene cover the sweep's position.
struct GeneCover {
    qint32 features = 0;
    qint32 exons = 0;
    qint32 codingRegions = 0;

    quint8 places() const {
        if (features <= 0) {
            return 0;
        }
        if (exons <= 0) {
            return bit(kInGeneBit) | bit(kInIntronBit);
        }
        return bit(kInGeneBit) | bit(kInExonBit) |
               (codingRegions > 0 ? bit(kInCodingExonBit) : bit(kInUntranslatedExonBit));
    }
};

// Features are known by their row ids (GixFeatureSpan): every id of the
// store has the feature type, and row id 0 is no feature.
using Part = GixFeatureSpan;

// The top-level ancestors of the parts of one sequence, climbing through
// the parts themselves and reading from the store only the parents that lie
// elsewhere (each once).
class AncestorFinder {
public:
    AncestorFinder(GixFeatureDbi* featureDbi, const std::vector<Part>& parts) : featureDbi(featureDbi), parts(parts) {
        indexById.reserve(qsizetype(parts.size()));
        for (size_t i = 0; i < parts.size(); i++) {
            indexById.insert(parts[i].id, i);
        }
    }

    // The feature reached by climbing parent links from `part`. A parent
    // missing from the store, or a chain that loops, ends the climb at the
    // last feature reached.
    qint64 topLevelAncestor(const Part& part, GixOpStatus& os) {
        qint64 current = part.id;
        qint64 parent = part.parentId;
        // Chains are short (a gene and its parts), so a small array is the
        // cheapest set.
        QVarLengthArray<qint64, 4> climbed{current};
        while (parent != 0 && !climbed.contains(parent)) {
            qint64 grandparent = 0;
            if (!parentOf(parent, grandparent, os)) {
                break;
            }
            climbed.append(parent);
            current = parent;
            parent = grandparent;
        }
        return current;
    }

private:
    // False when `id` is not a stored feature or the read failed.
    bool parentOf(qint64 id, qint64& parent, GixOpStatus& os) {
        const auto local = indexById.constFind(id);
        if (local != indexById.constEnd()) {
            parent = parts[local.value()].parentId;
            return true;
        }
        const auto known = foreignParents.constFind(id);
        if (known != foreignParents.constEnd()) {
            parent = known.value();
            return !missing.contains(id);
        }
        const GixFeature feature = featureDbi->getFeature(makeDataId(id, GixDataTypes::Feature), os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        foreignParents.insert(id, dbIdOf(feature.parentId));
        if (feature.id.isEmpty()) {
            missing.insert(id);
            return false;
        }
        parent = dbIdOf(feature.parentId);
        return true;
    }

    GixFeatureDbi* featureDbi;
    const std::vector<Part>& parts;
    QHash<qint64, size_t> indexById;
    QHash<qint64, qint64> foreignParents;
    QSet<qint64> missing;
};

} // namespace

// A feature of a gene starting (+1) or ending (-1) at a position.
struct GenePlaceIndex::Boundary {
    enum Kind : quint8 { Other, Exon, CodingRegion };

    qint64 position = 0;
    qint32 gene = 0;
    qint8 delta = 0;
    Kind kind = Other;
};

void GenePlaceIndex::load(GixFeatureDbi* featureDbi, const GixDataId& sequenceId, GixOpStatus& os) {
    segments.clear();
    lastSegment = 0;
    if (featureDbi == nullptr || os.isCanceledOrFailed()) {
        return;
    }
    std::vector<Boundary> boundaries;
    int geneCount = 0;
    if (readBoundaries(featureDbi, sequenceId, boundaries, geneCount, os)) {
        sweep(boundaries, geneCount);
    }
}

// The features are held only until their boundaries are known.
bool GenePlaceIndex::readBoundaries(GixFeatureDbi* featureDbi, const GixDataId& sequenceId,
                                    std::vector<Boundary>& boundaries, int& geneCount, GixOpStatus& os) {
    const std::vector<Part> parts = featureDbi->getFeatureSpans(sequenceId, os);
    if (os.isCanceledOrFailed()) {
        return false;
    }
    const QSet<qint64> codingRegions = codingRegionIds(featureDbi, sequenceId, os);
    if (os.isCanceledOrFailed()) {
        return false;
    }
    boundaries.reserve(2 * parts.size());
    QHash<qint64, qint32> geneNumbers;
    AncestorFinder ancestors(featureDbi, parts);
    for (const Part& part : parts) {
        const qint64 gene = ancestors.topLevelAncestor(part, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        // A region that contains no position changes nothing.
        if (part.region.length <= 0) {
            continue;
        }
        auto number = geneNumbers.constFind(gene);
        if (number == geneNumbers.constEnd()) {
            number = geneNumbers.insert(gene, qint32(geneNumbers.size()));
        }
        const Boundary::Kind kind = part.id == gene                   ? Boundary::Other
                                    : codingRegions.contains(part.id) ? Boundary::CodingRegion
                                                                      : Boundary::Exon;
        boundaries.push_back(Boundary{part.region.start, number.value(), +1, kind});
        boundaries.push_back(Boundary{part.region.endPos(), number.value(), -1, kind});
    }
    geneCount = int(geneNumbers.size());
    return true;
}

// Walks the boundaries in position order, keeping per gene how many of its
// features, exons and coding regions cover the position, and per place how
// many genes are there in that way; a segment starts wherever the places
// change. Exons and coding regions are among their gene's features too.
void GenePlaceIndex::sweep(std::vector<Boundary>& boundaries, int geneCount) {
    std::sort(boundaries.begin(), boundaries.end(),
              [](const Boundary& a, const Boundary& b) { return a.position < b.position; });
    std::vector<GeneCover> covers(static_cast<size_t>(geneCount));
    int genesPerPlace[kPlaceBits] = {};
    quint8 previous = 0;
    for (size_t i = 0; i < boundaries.size();) {
        const qint64 position = boundaries[i].position;
        for (; i < boundaries.size() && boundaries[i].position == position; i++) {
            const Boundary& boundary = boundaries[i];
            GeneCover& cover = covers[size_t(boundary.gene)];
            const quint8 before = cover.places();
            cover.features += boundary.delta;
            cover.exons += boundary.kind == Boundary::Exon ? boundary.delta : 0;
            cover.codingRegions += boundary.kind == Boundary::CodingRegion ? boundary.delta : 0;
            const quint8 after = cover.places();
            for (int place = 0; place < kPlaceBits; place++) {
                genesPerPlace[place] += ((after >> place) & 1) - ((before >> place) & 1);
            }
        }
        quint8 places = 0;
        for (int place = 0; place < kPlaceBits; place++) {
            places |= genesPerPlace[place] > 0 ? bit(PlaceBit(place)) : 0;
        }
        if (places != previous) {
            segments.push_back(Segment{position, places});
            previous = places;
        }
    }
}

bool GenePlaceIndex::segmentCovers(size_t index, qint64 position) const {
    return index < segments.size() && segments[index].start <= position &&
           (index + 1 == segments.size() || position < segments[index + 1].start);
}

GenePlaceIndex::Places GenePlaceIndex::placesAt(qint64 position) {
    if (!segmentCovers(lastSegment, position)) {
        // A track sorted by position mostly moves on to the next segment.
        if (segmentCovers(lastSegment + 1, position)) {
            lastSegment++;
        } else {
            const auto after =
                std::upper_bound(segments.cbegin(), segments.cend(), position,
                                 [](qint64 value, const Segment& segment) { return value < segment.start; });
            if (after == segments.cbegin()) {
                return Places();
            }
            lastSegment = size_t(after - segments.cbegin()) - 1;
        }
    }
    const quint8 places = segments[lastSegment].places;
    Places result;
    result.inGene = (places & bit(kInGeneBit)) != 0;
    result.inExon = (places & bit(kInExonBit)) != 0;
    result.inCodingExon = (places & bit(kInCodingExonBit)) != 0;
    result.inUntranslatedExon = (places & bit(kInUntranslatedExonBit)) != 0;
    result.inIntron = (places & bit(kInIntronBit)) != 0;
    return result;
}

} // namespace Gix
