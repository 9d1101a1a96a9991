/*
 * Builds the stretch of reference bases around a position and the translated codons that touch it,
 * one list per transcript. The read goes in two passes: the first fetches the stretch and finds
 * each transcript's codons as positions only, the second fetches the bases that lie outside the
 * stretch and then fills in and translates the codons. Sequence positions are 1-based here, while
 * the regions handed to the sequence reads start one lower.
 */
#include "MorvGui/report/singlesnpreportsequencecontext.h"

#include <algorithm>

#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/consequence/geneticcode.h"
#include "MorvCore/consequence/hgvsnames.h"
#include "MorvCore/consequence/transcriptmap.h"
#include "MorvCore/genes/geneinfo.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

constexpr int kCodonLength = 3;

// Rounds down for a positive divisor, where plain division rounds towards zero: -1 by 3 gives -1,
// not 0. An offset before the first whole codon thus gets a negative index instead of counting as
// codon 0.
qint64 floorDivide(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

// The whole codons of `gene` that have a base in `stretch`, without their
// bases. A codon cut short by the coding sequence's ends (its phase at the
// 5' end, a length that is no multiple of three at the 3' end) has no amino
// acid and is left out.
QVector<SequenceContext::Codon> codonsTouching(const GeneInfo& gene, const GixRegion& stretch) {
    if (!gene.hasCodingRegion()) {
        return {};
    }
    const TranscriptMap map(gene);
    if (!map.isCoding()) {
        return {};
    }
    // Lowest and highest coding offsets in the stretch, -1 until one is found. Both need comparing
    // at each step, as offsets fall along the sequence on the minus strand.
    qint64 least = -1;
    qint64 most = -1;
    for (qint64 position = stretch.start; position < stretch.endPos(); position++) {
        const qint64 offset = map.cdsOffset(position);
        if (offset >= 0) {
            least = least < 0 ? offset : std::min(least, offset);
            most = std::max(most, offset);
        }
    }
    if (least < 0) {
        return {};
    }
    const int phase = map.leadingPhase();
    QVector<SequenceContext::Codon> codons;
    const qint64 last = floorDivide(most - phase, kCodonLength);
    // With phase 1 and only offset 0 in the stretch, last is -1 and no codon results.
    for (qint64 index = std::max<qint64>(0, floorDivide(least - phase, kCodonLength)); index <= last; index++) {
        const qint64 start = phase + kCodonLength * index;
        // With phase 1 and 9 coding bases, codons start at 1 and 4; one at 7 would need 10 bases.
        if (start + kCodonLength > map.cdsLength()) {
            break;
        }
        SequenceContext::Codon codon;
        codon.number = index + 1;
        for (int i = 0; i < kCodonLength; i++) {
            codon.positions[size_t(i)] = map.positionOfCds(start + i);
        }
        if (std::find(codon.positions.begin(), codon.positions.end(), 0) == codon.positions.end()) {
            codons.append(codon);
        }
    }
    return codons;
}

// Reads `positions` (sorted, distinct) run by run into `bases`.
void readBases(GixSequenceDbi* sequenceDbi, const GixDataId& sequenceId, const QVector<qint64>& positions,
               QHash<qint64, char>& bases, GixOpStatus& os) {
    // Positions 500, 501 and 900 take two reads, of 2 bases and of 1.
    for (qsizetype runStart = 0; runStart < positions.size() && !os.hasError();) {
        qsizetype runEnd = runStart + 1;
        while (runEnd < positions.size() && positions.at(runEnd) == positions.at(runEnd - 1) + 1) {
            runEnd++;
        }
        const qint64 first = positions.at(runStart);
        const QByteArray run =
            sequenceDbi->getSequenceData(sequenceId, GixRegion(first - 1, runEnd - runStart), os).toUpper();
        for (qsizetype i = 0; i < run.size(); i++) {
            bases.insert(first + i, run.at(i));
        }
        runStart = runEnd;
    }
}

} // namespace

bool SequenceContext::Codon::covers(qint64 position) const {
    // Compares the bases one by one, not as a range: a spliced codon has an intron between them.
    return std::find(positions.begin(), positions.end(), position) != positions.end();
}

SequenceContext SequenceContext::read(GixSequenceDbi* sequenceDbi, const GixDataId& sequenceId, qint64 position,
                                      const QList<GeneInfo>& genes, const GeneticCode& code, GixOpStatus& os) {
    if (sequenceDbi == nullptr || sequenceId.isEmpty() || os.hasError()) {
        return {};
    }
    SequenceContext context;
    context.firstPosition = std::max<qint64>(1, position - kFlank);
    // One past the last base wanted: position 1000 reads 840 to 1160, 321 bases.
    const qint64 end = position + kFlank + 1;
    context.bases =
        sequenceDbi->getSequenceData(sequenceId, GixRegion(context.firstPosition - 1, end - context.firstPosition), os)
            .toUpper();
    if (os.hasError() || context.bases.isEmpty()) {
        return {};
    }

    QVector<qint64> elsewhere;
    for (const GeneInfo& gene : genes) {
        // Appended even when empty, so that the index stays the gene's row.
        context.transcriptCodons.append(codonsTouching(gene, context.region()));
        for (const Codon& codon : std::as_const(context.transcriptCodons.last())) {
            for (qint64 base : codon.positions) {
                if (context.baseAt(base) == 0) {
                    elsewhere.append(base);
                }
            }
        }
    }
    // Transcripts sharing exons list the same bases, and readBases needs them sorted and distinct.
    std::sort(elsewhere.begin(), elsewhere.end());
    elsewhere.erase(std::unique(elsewhere.begin(), elsewhere.end()), elsewhere.end());
    QHash<qint64, char> elsewhereBases;
    readBases(sequenceDbi, sequenceId, elsewhere, elsewhereBases, os);
    if (os.hasError()) {
        return {};
    }

    for (qsizetype row = 0; row < genes.size(); row++) {
        const bool minus = genes.at(row).strand == GixStrand::Complementary;
        QVector<Codon>& codons = context.transcriptCodons[row];
        for (Codon& codon : codons) {
            for (qint64 base : codon.positions) {
                const char reference = context.baseAt(base) != 0 ? context.baseAt(base) : elsewhereBases.value(base, 'N');
                // The positions already run in transcript order, so the minus strand needs
                // complementing but no reversal. A base that no read returned becomes N.
                codon.bases.append(minus ? HgvsNames::complement(reference) : reference);
            }
            codon.aminoAcid = code.translate(codon.bases);
        }
    }
    return context;
}

const QVector<SequenceContext::Codon>& SequenceContext::codons(int row) const {
    // Static, so that the returned reference outlives the call.
    static const QVector<Codon> none;
    return row >= 0 && row < transcriptCodons.size() ? transcriptCodons.at(row) : none;
}

char SequenceContext::baseAt(qint64 position) const {
    const qint64 index = position - firstPosition;
    return index >= 0 && index < bases.size() ? bases.at(qsizetype(index)) : 0;
}

} // namespace SingleSnpReportNS
} // namespace Gix
