/*
 * Judges the variant records of a file against a genome: whether their positions fit the
 * chromosome, then whether their REF equals the bases stored there. liesInside has to pass before
 * compareReference, which takes the start as a valid 1-based position. Both add to counters and
 * keep the text of the first failure, from which the message methods build their sentences.
 * compareReference asks mayRead before it touches the genome, so that files in random order do not
 * read the same blocks over and over. Nothing resets the counters, so an object serves one file.
 */
#include "MorvFormat/variantgenomecheck.h"

#include <algorithm>
#include <limits>

#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

namespace {

// Variant positions are indexed as 32-bit numbers: on a chromosome longer
// than that, the positions past it count as outside.
constexpr qint64 kMaxPosition = std::numeric_limits<qint32>::max();

// The bases a REF or the genome may be compared on; anything else (N, the
// other ambiguity codes, '.', '*', '<DEL>') says nothing of the assembly.
bool isComparableBase(char base) {
    switch (base) {
        case 'A': case 'C': case 'G': case 'T':
        case 'a': case 'c': case 'g': case 't':
            return true;
        default:
            return false;
    }
}

bool allComparable(const QByteArray& bases) {
    // The test for empty is needed because std::all_of is true of an empty range.
    return !bases.isEmpty() && std::all_of(bases.cbegin(), bases.cend(), isComparableBase);
}

// The bases a record covers: a REF of several bases runs on from the start;
// a missing REF ("." or an empty column) covers the start alone.
qint64 referenceLength(const QByteArray& reference) {
    return reference.isEmpty() || reference == "." ? 1 : reference.size();
}

QString place(const QByteArray& chromosomeName, qint64 position) {
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(chromosomeName)).arg(position);
}

} // namespace

VariantGenomeCheck::VariantGenomeCheck(GixSequenceDbi* sequenceDbi, bool checksEnd)
    : genome(sequenceDbi, kCachedBlocks), checksEnd(checksEnd) {
}

bool VariantGenomeCheck::liesInside(const GixVariant& variant, const ChromosomeNameResolver::Chromosome& chromosome,
                                    const QByteArray& chromosomeName, qint64 line) {
    // On a chromosome of 100 bases a REF of three bases fits up to start 98, as 100 - (3 - 1) =
    // 98.
    const qint64 length = std::min(chromosome.length, kMaxPosition);
    const auto inside = [length](qint64 position) { return position >= 1 && position <= length; };
    // Subtracted, not added: a start near the largest number must not wrap.
    const bool referenceFits = variant.startPos <= length - (referenceLength(variant.refData) - 1);
    // An end of 0 is no end: the record is judged by its start.
    const bool endFits = !checksEnd || variant.endPos == 0 || inside(variant.endPos);
    if (inside(variant.startPos) && referenceFits && endFits) {
        return true;
    }
    // Only the first record outside has its place kept as text; later ones just raise the count.
    if (outside++ == 0) {
        firstOutside = tr("%1 at line %2").arg(place(chromosomeName, variant.startPos)).arg(line);
    }
    return false;
}

void VariantGenomeCheck::compareReference(const GixVariant& variant, const GixDataId& sequenceId,
                                          const QByteArray& chromosomeName, GixOpStatus& os) {
    const QByteArray& reference = variant.refData;
    // Counted before any return, so that records left uncompared also bring the next reread
    // nearer.
    recordsSinceReread++;
    // The REF is tested first because mayRead notes blocks as read, which must not happen for a
    // record that needs none. Positions are 1-based, the genome's offsets 0-based, hence the - 1.
    if (!allComparable(reference) || !mayRead(sequenceId, variant.startPos - 1, reference.size())) {
        return;
    }
    const QByteArray bases = genome.basesAt(sequenceId, variant.startPos - 1, reference.size(), os);
    // Leaves before `compared` rises: a genome stretch with an N, or one shorter than the REF,
    // speaks neither for nor against the file.
    if (os.hasError() || !allComparable(bases) || bases.size() != reference.size()) {
        return;
    }
    compared++;
    if (bases.compare(reference, Qt::CaseInsensitive) == 0) {
        return;
    }
    if (disagreeing++ == 0) {
        firstDisagreement = tr("%1 REF %2, genome %3")
                                .arg(place(chromosomeName, variant.startPos), QString::fromLatin1(reference),
                                     QString::fromLatin1(bases));
    }
}

bool VariantGenomeCheck::looksLikeAnotherAssembly() const {
    // Of 10 compared records 5 disagreeing are not enough (10 > 10 fails), 6 are (12 > 10).
    return compared >= kMinComparedForAssembly && 2 * disagreeing > compared;
}

QString VariantGenomeCheck::outsideWarning(const QString& fileText) const {
    if (outside == 1) {
        return tr("1 SNP of %1 lies outside its chromosome and was skipped (%2)").arg(fileText, firstOutside);
    }
    return tr("%1 SNPs of %2 lie outside their chromosome and were skipped (first: %3)")
        .arg(outside)
        .arg(fileText, firstOutside);
}

QString VariantGenomeCheck::nothingInsideError(const QString& fileText) const {
    return tr("No SNP of %1 lies inside its chromosome (first: %2); the file may be from another genome assembly")
        .arg(fileText, firstOutside);
}

QString VariantGenomeCheck::disagreementWarning(const QString& fileText) const {
    // The noun follows the compared records and the verb the disagreeing ones: "1 of 5 SNPs of
    // FILE has a REF that disagrees".
    const QString records = compared == 1 ? tr("SNP") : tr("SNPs");
    const QString verb = disagreeing == 1 ? tr("has a REF that disagrees") : tr("have a REF that disagrees");
    const QString example = disagreeing == 1 ? firstDisagreement : tr("first: %1").arg(firstDisagreement);
    // The numbers go in first and the texts together in one call, so that a "%1" within a file
    // name is not taken for a place to fill.
    return tr("%1 of %2 %3 of %4 %5 with the genome (%6)")
        .arg(disagreeing)
        .arg(compared)
        .arg(records, fileText, verb, example);
}

QString VariantGenomeCheck::anotherAssemblyError(const QString& fileText) const {
    return tr("%1: the REF of %2 of %3 SNPs disagrees with the genome; the file may be from another genome assembly")
        .arg(fileText)
        .arg(disagreeing)
        .arg(compared);
}

QString VariantGenomeCheck::anotherAssemblyWarning(const QString& fileText) const {
    return tr("%1: the REF of %2 of %3 SNPs disagrees with the genome (first: %4); the file may be from another "
              "genome assembly, and was imported as asked")
        .arg(fileText)
        .arg(disagreeing)
        .arg(compared)
        .arg(firstDisagreement);
}

bool VariantGenomeCheck::mayRead(const GixDataId& sequenceId, qint64 start, qint64 length) {
    bool rereads = false;
    // Rounds the start down to its block's border and steps on, so a REF that crosses a border has
    // both blocks looked at. This pass only decides; a refusal leaves blocksRead as it was.
    for (qint64 blockStart = start - start % kBlockSize; blockStart < start + length; blockStart += kBlockSize) {
        if (genome.isHeld(sequenceId, blockStart)) {
            continue;
        }
        const auto read = blocksRead.constFind(sequenceId);
        rereads = rereads || (read != blocksRead.constEnd() && read->contains(blockStart));
    }
    // The current record is already counted, so the first reread can come with record 1024 of the
    // file at the earliest. Blocks never read before are not held back by this.
    if (rereads && recordsSinceReread < kRecordsPerReread) {
        return false;
    }
    if (rereads) {
        recordsSinceReread = 0;
    }
    // Noted before the caller reads them, held blocks included; the set keeps each start once.
    for (qint64 blockStart = start - start % kBlockSize; blockStart < start + length; blockStart += kBlockSize) {
        blocksRead[sequenceId].insert(blockStart);
    }
    return true;
}

} // namespace Gix
