/*
 * Finds the genes at a region: the feature store yields the features that overlap it, each hit is
 * climbed to its top-level feature, and that feature's descendants are read into a GeneInfo.
 * Coding regions are told from exons by row id, through a set that one query fills when the first
 * gene is read and that the lookup object then keeps. Errors and cancellation travel on the
 * status, and a failed lookup returns an empty list instead of the genes found so far.
 */
#include "MorvCore/genes/genelookup.h"

#include <memory>

#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixfeaturekey.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvFormat/generecordkeys.h"

namespace Gix {

namespace {

// The value of the last key called `name`: a later key of a name overrides
// an earlier one.
QString keyValue(const QList<GixFeatureKey>& keys, const char* name) {
    QString value;
    for (const GixFeatureKey& key : keys) {
        if (key.name == QLatin1String(name)) {
            value = key.value;
        }
    }
    return value;
}

} // namespace

QString codingPhasesKey(GixFeatureDbi* featureDbi, const GixDataId& codingRegionId, GixOpStatus& os) {
    return keyValue(featureDbi->getFeatureKeys(codingRegionId, os), GeneRecordKeys::kPhases);
}

void setGeneKeys(const QList<GixFeatureKey>& keys, GeneInfo& info) {
    info.name = keyValue(keys, GeneRecordKeys::kName);
    info.accession = keyValue(keys, GeneRecordKeys::kAccession);
    info.note = keyValue(keys, GeneRecordKeys::kNote);
    info.type = keyValue(keys, GeneRecordKeys::kType);
    info.geneName = keyValue(keys, GeneRecordKeys::kGene);
}

// One key query for the whole sequence instead of reading the keys of every
// descendant of every gene.
QSet<qint64> codingRegionIds(GixFeatureDbi* featureDbi, const GixDataId& sequenceId, GixOpStatus& os) {
    GixFeatureQuery query;
    query.sequenceId = sequenceId;
    query.keyName = QLatin1String(GeneRecordKeys::kName);
    query.keyValue = QLatin1String(GeneRecordKeys::kCodingRegionName);
    query.keyValueCompareOp = GixComparisonOp::Equal;
    QSet<qint64> ids;
    std::unique_ptr<GixDbiIterator<GixFeature>> features = featureDbi->getFeatures(query, os);
    while (features != nullptr && !os.isCanceledOrFailed() && features->hasNext()) {
        ids.insert(dbIdOf(features->next().id));
    }
    // A partial set would make the coding regions it lacks count as exons, so nothing is kept of
    // it.
    if (os.isCanceledOrFailed()) {
        ids.clear();
    }
    return ids;
}

GeneLookup::GeneLookup(GixFeatureDbi* featureDbi, const GixDataId& sequenceId)
    : featureDbi(featureDbi), sequenceId(sequenceId) {
}

GixFeatureQuery GeneLookup::regionQuery(const GixRegion& region) const {
    GixFeatureQuery query;
    query.sequenceId = sequenceId;
    query.intersectRegion = region;
    return query;
}

// A query without a positive length has no region criterion and would
// select every feature, so such a region is answered here.
QList<GeneInfo> GeneLookup::findGenes(const GixRegion& region, GixOpStatus& os) {
    if (featureDbi == nullptr || region.length <= 0 || os.isCanceledOrFailed()) {
        return QList<GeneInfo>();
    }
    std::unique_ptr<GixDbiIterator<GixFeature>> features = featureDbi->getFeatures(regionQuery(region), os);
    if (features == nullptr || os.isCanceledOrFailed()) {
        return QList<GeneInfo>();
    }
    QList<GeneInfo> genes;
    // Several hits can climb to one gene: a position in a coding exon may yield the gene, the exon
    // and the coding region. The set lets the first of them read the gene, and the list keeps the
    // order of those first hits.
    QSet<GixDataId> reached;
    while (features->hasNext()) {
        const GixFeature feature = features->next();
        if (os.isCanceledOrFailed()) {
            return QList<GeneInfo>();
        }
        const GixFeature gene = topLevelAncestor(feature, os);
        if (os.isCanceledOrFailed()) {
            return QList<GeneInfo>();
        }
        if (reached.contains(gene.id)) {
            continue;
        }
        reached.insert(gene.id);
        genes.append(readGene(gene, os));
        if (os.isCanceledOrFailed()) {
            return QList<GeneInfo>();
        }
    }
    // The iterator reports a failed step only on the status.
    return os.isCanceledOrFailed() ? QList<GeneInfo>() : genes;
}

// Reads one parent per level. With 7 below 5 and 5 below 3, it reads 5 and 3 and returns 3. With a
// loop of 7 and 5, a climb from 7 reads 5, meets 7 again and returns 5.
GixFeature GeneLookup::topLevelAncestor(const GixFeature& feature, GixOpStatus& os) {
    GixFeature current = feature;
    QSet<GixDataId> climbed{current.id};
    while (!current.parentId.isEmpty() && !climbed.contains(current.parentId)) {
        const GixFeature parent = featureDbi->getFeature(current.parentId, os);
        // An empty id stands for a parent that is not stored. After an error the feature reached
        // is returned too, so the caller has to look at the status first.
        if (os.isCanceledOrFailed() || parent.id.isEmpty()) {
            break;
        }
        climbed.insert(parent.id);
        current = parent;
    }
    return current;
}

void GeneLookup::loadCodingRegions(GixOpStatus& os) {
    // A flag and not the set's emptiness tells whether the query has run, since a sequence may
    // have no coding region.
    if (codingRegionsLoaded) {
        return;
    }
    codingRegions = codingRegionIds(featureDbi, sequenceId, os);
    // Stays false after a failure, so a later lookup with a fresh status queries again.
    codingRegionsLoaded = !os.isCanceledOrFailed();
}

// Needs the coding region ids before it can sort the descendants. An error in the key queries at
// the end stays on the status, where findGenes() sees it and drops the gene.
GeneInfo GeneLookup::readGene(const GixFeature& gene, GixOpStatus& os) {
    GeneInfo info;
    loadCodingRegions(os);
    const QList<GixFeature> descendants = readDescendants(gene, os);
    if (os.isCanceledOrFailed()) {
        return info;
    }
    GixDataId codingRegionId;
    for (const GixFeature& part : descendants) {
        if (!codingRegions.contains(dbIdOf(part.id))) {
            // The first coding region of positive length is kept, together with its id, so that
            // the phases read below belong to the same feature. Further ones are skipped and do
            // not become exons.
            info.exons.append(part.location.region);
        } else if (info.codingRegion.length <= 0) {
            info.codingRegion = part.location.region;
            codingRegionId = part.id;
        }
    }
    info.strand = gene.location.strand;
    // Starts from an exon and not from the gene feature, which may reach further. Exons of length
    // 50 at 100 and of length 20 at 300 give start 100 and length 220.
    info.region = info.exons.isEmpty() ? gene.location.region : info.exons.first();
    for (const GixRegion& exon : std::as_const(info.exons)) {
        info.region = GixRegion::united(info.region, exon);
    }
    setGeneKeys(featureDbi->getFeatureKeys(gene.id, os), info);
    // Comes last because it works from the exons, coding region and strand set above.
    info.setCodingSegments(codingRegionId.isEmpty() ? QString() : codingPhasesKey(featureDbi, codingRegionId, os));
    return info;
}

// The list doubles as the queue: walking it by index visits the features in
// breadth-first order. The seen set keeps a damaged store whose parent links
// loop from walking forever.
QList<GixFeature> GeneLookup::readDescendants(const GixFeature& gene, GixOpStatus& os) {
    QList<GixFeature> queue{gene};
    QSet<GixDataId> seen{gene.id};
    // The size is read again at each step, as the loop appends the children it finds.
    for (qsizetype i = 0; i < queue.size(); i++) {
        // An empty parent id would be no criterion at all.
        if (queue.at(i).id.isEmpty()) {
            continue;
        }
        GixFeatureQuery children;
        // The parent is the sole criterion, so children on another sequence are found as well.
        children.parentId = queue.at(i).id;
        std::unique_ptr<GixDbiIterator<GixFeature>> rows = featureDbi->getFeatures(children, os);
        if (rows == nullptr || os.isCanceledOrFailed()) {
            return QList<GixFeature>();
        }
        while (rows->hasNext()) {
            const GixFeature child = rows->next();
            if (os.isCanceledOrFailed()) {
                return QList<GixFeature>();
            }
            if (!seen.contains(child.id)) {
                seen.insert(child.id);
                queue.append(child);
            }
        }
        if (os.isCanceledOrFailed()) {
            return QList<GixFeature>();
        }
    }
    // The gene was put in to start the walk and is not its own descendant. Its id was in the seen
    // set from the start, so it stands just once, at the front.
    queue.removeFirst();
    return queue;
}

} // namespace Gix
