/*
 * Turns a typed text into rows of a view, trying it as a position, then as a public id, then as
 * the name of a gene. The searches over rows walk the view's tracks, ask the session's variant
 * store for hits as offsets within a track, and have the view turn these into row numbers of its
 * present order. One result gathers the rows of the tracks, and its size sets how many more may be
 * asked for. The search indexes are looked after separately; a search does not call for them.
 */
#include "MorvCore/view/variantsearch.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/database.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/generecordkeys.h"

namespace Gix {

namespace {

using Kind = VariantSearchResult::Kind;

// Null without a session database or a variant store in it. The functions of VariantSearch test
// for this first; the helpers that search() calls rely on it and do not test again.
GixVariantDbi* variantDbiOf(const VariantView& view) {
    return view.sessionDbi() == nullptr ? nullptr : view.sessionDbi()->getVariantDbi();
}

// Passed as the limit of a store query, so that it holds over all tracks together: after 9,990
// rows from earlier tracks, the next one is asked for 10.
int remaining(const VariantSearchResult& result) {
    return VariantSearch::kLimit - int(result.rows.size());
}

void addHits(const VariantView& view, int trackIndex, const QList<GixVariantHit>& hits, VariantSearchResult& result,
             GixOpStatus& os) {
    for (const GixVariantHit& hit : hits) {
        const qint64 row = view.rowOf(trackIndex, hit.offset, os);
        // rowOf() gives -1 for a hit that has no row in the view, or on an error, so there can be
        // fewer rows than hits.
        if (row >= 0) {
            result.rows.append(row);
        }
    }
}

// The rows in the view's order; nothing on an error.
void finishSearch(Kind kind, VariantSearchResult& result, GixOpStatus& os) {
    if (os.isCanceledOrFailed()) {
        result = VariantSearchResult();
        return;
    }
    result.kind = kind;
    // Hits arrive track by track, and in a sorted view the row numbers of one track's hits need
    // not ascend.
    std::sort(result.rows.begin(), result.rows.end());
    // Tells that the limit was reached: exactly kLimit matches set it too, since nothing looks for
    // one more.
    result.truncated = result.rows.size() >= VariantSearch::kLimit;
}

// An empty `chromosome` stands for every chromosome of the view.
void searchPosition(const VariantView& view, const QString& chromosome, qint64 position, VariantSearchResult& result,
                    GixOpStatus& os) {
    GixVariantDbi* variantDbi = variantDbiOf(view);
    const QList<VariantView::Track>& tracks = view.tracks();
    for (int index = 0; index < tracks.size() && remaining(result) > 0; index++) {
        const VariantView::Track& track = tracks.at(index);
        if (!chromosome.isEmpty() && track.chromosome.compare(chromosome, Qt::CaseInsensitive) != 0) {
            continue;
        }
        // Two reads per track: this one, limited to a single hit, finds the start to show, the
        // next gets the SNPs sharing it. With SNPs at 100, 250 and 250, position 120 leads to 250
        // and to both its rows.
        const QList<GixVariantHit> first =
            variantDbi->findVariantsInRange(track.track.id, position, std::numeric_limits<qint64>::max(), 1, os);
        if (first.isEmpty()) {
            continue;
        }
        const qint64 start = first.first().startPos;
        addHits(view, index, variantDbi->findVariantsInRange(track.track.id, start, start, remaining(result), os),
                result, os);
    }
    finishSearch(result.rows.isEmpty() ? Kind::NotFound : Kind::Position, result, os);
}

// An id no track has leaves the kind at NotFound, which is what makes search() go on to the genes.
void searchPublicId(const VariantView& view, const QString& publicId, VariantSearchResult& result, GixOpStatus& os) {
    GixVariantDbi* variantDbi = variantDbiOf(view);
    const QList<VariantView::Track>& tracks = view.tracks();
    for (int index = 0; index < tracks.size() && remaining(result) > 0; index++) {
        addHits(view, index, variantDbi->findVariantsById(tracks.at(index).track.id, publicId, remaining(result), os),
                result, os);
    }
    finishSearch(result.rows.isEmpty() ? Kind::NotFound : Kind::PublicId, result, os);
}

// The genes and transcripts whose note, or else whose name, is `name`.
QList<GixFeature> findGenes(GixFeatureDbi* featureDbi, const QString& name, GixOpStatus& os) {
    QList<GixFeature> genes;
    // The second key is read only if the first gave nothing, so their matches never mix: a text
    // that is one gene's note and another's name finds the first gene alone.
    for (const char* key : {GeneRecordKeys::kNote, GeneRecordKeys::kName}) {
        GixFeatureQuery query;
        query.topLevelOnly = true;
        query.keyName = QLatin1String(key);
        query.keyValue = name;
        query.keyValueCompareOp = GixComparisonOp::Equal;
        std::unique_ptr<GixDbiIterator<GixFeature>> found = featureDbi->getFeatures(query, os);
        while (found != nullptr && found->hasNext() && !os.isCanceledOrFailed()) {
            genes.append(found->next());
        }
        if (os.isCanceledOrFailed() || !genes.isEmpty()) {
            break;
        }
    }
    return os.isCanceledOrFailed() ? QList<GixFeature>() : genes;
}


// Transcripts of a gene share its name: the gene spans them all, on the
// chromosome of the first found that the view has.
void searchGene(const VariantView& view, const QString& name, VariantSearchResult& result, GixOpStatus& os) {
    // The genome is optional: without its features the result stays NotFound.
    GixFeatureDbi* featureDbi = view.genomeDbi() == nullptr ? nullptr : view.genomeDbi()->getFeatureDbi();
    if (featureDbi == nullptr) {
        return;
    }
    const QList<GixFeature> genes = findGenes(featureDbi, name, os);
    if (genes.isEmpty()) {
        return;
    }
    const QList<VariantView::Track>& tracks = view.tracks();
    GixDataId sequence;
    for (const GixFeature& gene : genes) {
        for (const VariantView::Track& track : tracks) {
            // Filled once and then left alone, so the order of the genes decides: if the first
            // lies on a chromosome without a track and the second on one with, the second's is
            // taken.
            if (sequence.isEmpty() && track.track.sequence == gene.sequenceId) {
                sequence = gene.sequenceId;
            }
        }
    }
    // Set before any row is looked for, so that a gene without SNPs in the view is still reported,
    // with its span and no rows.
    result.kind = Kind::Gene;
    result.geneName = name;
    if (sequence.isEmpty()) {
        // The gene is known; the view has no SNP on its chromosome.
        const GixFeature& gene = genes.first();
        result.chromosome = Database::sequenceName(view.genomeDbi(), gene.sequenceId);
        result.firstPosition = gene.location.region.start;
        result.lastPosition = gene.location.region.endPos() - 1;
        return;
    }
    bool spanned = false;
    for (const GixFeature& gene : genes) {
        // An empty region would give a last position before its first.
        if (gene.sequenceId != sequence || gene.location.region.length <= 0) {
            continue;
        }
        const qint64 first = gene.location.region.start;
        // endPos() lies one past the region, while the span includes both ends. Transcripts at 100
        // to 199 and 150 to 299 join to 100 to 299.
        const qint64 last = gene.location.region.endPos() - 1;
        result.firstPosition = spanned ? std::min(result.firstPosition, first) : first;
        result.lastPosition = spanned ? std::max(result.lastPosition, last) : last;
        spanned = true;
    }
    // Each SNP file has a track of its own on the chromosome.
    GixVariantDbi* variantDbi = variantDbiOf(view);
    for (int index = 0; index < tracks.size() && remaining(result) > 0; index++) {
        const VariantView::Track& track = tracks.at(index);
        if (track.track.sequence != sequence) {
            continue;
        }
        result.chromosome = track.chromosome;
        addHits(view, index,
                variantDbi->findVariantsInRange(track.track.id, result.firstPosition, result.lastPosition,
                                                remaining(result), os),
                result, os);
    }
    // On an error this also clears the gene's name and span set above.
    finishSearch(Kind::Gene, result, os);
}

} // namespace

namespace VariantSearch {

// An error answers false as well, so the caller must look at `os` before taking it as "all
// indexed".
bool needsIndexes(const VariantView& view, GixOpStatus& os) {
    GixVariantDbi* variantDbi = variantDbiOf(view);
    if (variantDbi == nullptr) {
        return false;
    }
    for (const VariantView::Track& track : view.tracks()) {
        const bool indexed = variantDbi->hasSearchIndexes(track.track.id, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        if (!indexed) {
            return true;
        }
    }
    return false;
}

void buildIndexes(const VariantView& view, GixOpStatus& os) {
    GixVariantDbi* variantDbi = variantDbiOf(view);
    if (variantDbi == nullptr) {
        return;
    }
    for (const VariantView::Track& track : view.tracks()) {
        if (os.isCanceledOrFailed()) {
            return;
        }
        // Tracks already indexed are passed over, so a call after a canceled one takes up the
        // rest. The second test of `os` keeps a failed check from being read as a missing index.
        if (!variantDbi->hasSearchIndexes(track.track.id, os) && !os.isCanceledOrFailed()) {
            variantDbi->createSearchIndexes(track.track.id, os);
        }
    }
}

VariantSearchResult search(const VariantView& view, const QString& text, GixOpStatus& os) {
    VariantSearchResult result;
    const QString query = text.trimmed();
    if (variantDbiOf(view) == nullptr || query.isEmpty() || os.isCanceledOrFailed()) {
        return result;
    }
    // Digits with thousands separators, after a chromosome the view has.
    static const QRegularExpression positionPattern(QStringLiteral("^(?:(.+):)?([0-9][0-9,]*)$"));
    // "chr1:26,300" splits into "chr1" and "26,300". The first group is greedy, so the last colon
    // divides: "a:b:500" gives "a:b" and 500.
    const QRegularExpressionMatch position = positionPattern.match(query);
    if (position.hasMatch()) {
        // "21" finds chr21, as an import matches it.
        QStringList viewChromosomes;
        for (const VariantView::Track& track : view.tracks()) {
            viewChromosomes.append(track.chromosome);
        }
        const QString typed = position.captured(1);
        const QString chromosome =
            typed.isEmpty() ? QString() : ChromosomeNameResolver::nameAmong(typed, viewChromosomes, Qt::CaseInsensitive);
        // `chromosome` is empty both when none was typed and when the view lacks the one typed;
        // only the first may search all tracks.
        const bool known = typed.isEmpty() || !chromosome.isEmpty();
        bool isNumber = false;
        const qint64 value = position.captured(2).remove(QLatin1Char(',')).toLongLong(&isNumber);
        // From here a position is final, even without a hit. An unknown chromosome, or a number
        // too large for 64 bits, lets the text go on as an id or a gene's name.
        if (known && isNumber) {
            searchPosition(view, chromosome, value, result, os);
            return result;
        }
    }
    searchPublicId(view, query, result, os);
    // A failed id search leaves NotFound too, hence the test of `os`.
    if (result.kind == Kind::NotFound && !os.isCanceledOrFailed()) {
        searchGene(view, query, result, os);
    }
    return result;
}

} // namespace VariantSearch

} // namespace Gix
