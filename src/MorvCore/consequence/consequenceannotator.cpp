#include "MorvCore/consequence/consequenceannotator.h"

#include <QHash>

#include <algorithm>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/consequence/geneticcode.h"
#include "MorvCore/consequence/hgvsnames.h"
#include "MorvCore/consequence/transcriptmap.h"
#include "MorvCore/genes/chromosomegeneindex.h"
#include "MorvFormat/genomeblockreader.h"

namespace Gix {

namespace {

// Blocks of bases kept: a transcript's coding sequence is read once, and a
// gene spans at most a few megabases.
constexpr int kCachedBlocks = 32;
// The chromosomes whose gene index is kept, the current one included.
constexpr int kKeptChromosomes = 4;
// How far past a variant the transcripts are read with those it needs:
// records mostly come sorted.
constexpr qint64 kNearbyBases = 200000;
// The splice site: the intron's first and last two bases. The splice
// region: 1 to 3 exon bases and 3 to 8 intron bases from a splice site.
constexpr qint64 kSpliceSiteBases = 2;
constexpr qint64 kSpliceRegionExonBases = 3;
constexpr qint64 kSpliceRegionIntronFirst = 3;
constexpr qint64 kSpliceRegionIntronLast = 8;

// The transcript types the annotators translate; an unnamed type counts as
// one, so that files without types read as their coding regions say.
bool isProteinCodingType(const QString& type) {
    static const QStringList kTypes = {
        QStringLiteral("protein_coding"), QStringLiteral("mRNA"),      QStringLiteral("IG_C_gene"),
        QStringLiteral("IG_D_gene"),      QStringLiteral("IG_J_gene"), QStringLiteral("IG_LV_gene"),
        QStringLiteral("IG_V_gene"),      QStringLiteral("TR_C_gene"), QStringLiteral("TR_D_gene"),
        QStringLiteral("TR_J_gene"),      QStringLiteral("TR_V_gene"), QStringLiteral("polymorphic_pseudogene"),
    };
    return type.isEmpty() || kTypes.contains(type);
}

bool isSequenceAllele(const QByteArray& allele) {
    if (allele.isEmpty()) {
        return false;
    }
    return std::all_of(allele.cbegin(), allele.cend(), [](char base) {
        switch (base) {
            case 'A': case 'C': case 'G': case 'T': case 'N':
            case 'a': case 'c': case 'g': case 't': case 'n':
                return true;
            default:
                return false;
        }
    });
}

// A transcript of the current chromosome with what every variant in it
// needs: its map, its coding sequence and the warning the annotators give
// for a coding sequence that is not a whole, single open reading frame.
struct Transcript {
    const GeneInfo* info = nullptr;
    TranscriptMap map;
    // Of a coding transcript: its exons' bases joined, its coding sequence,
    // on the strand, upper case.
    QByteArray cdna;
    QByteArray cds;
    // The exons' bases before the coding sequence, on the strand.
    QByteArray fivePrimeUtr;
    QStringList warnings;
    qint64 proteinLength = 0;
    // The coding sequence as the annotators number it: from the first base
    // of its first whole codon (the bases of a codon begun before it, in a
    // 5'-incomplete transcript, count as 5' UTR). A cDNA offset and a length.
    qint64 codingStart = -1;
    qint64 codingLength = 0;
    // Whether the annotators take it as protein coding: it has a coding
    // region and a protein-coding type (or none). Transcripts of other types
    // (nonsense_mediated_decay, retained_intron) are named with n. on their
    // coding region's numbers, and their coding exons are non-coding exons.
    bool coding = false;

    QString coordinate(qint64 cdnaOffset) const {
        return HgvsNames::coordinate(cdnaOffset, map.cdnaLength(), codingStart, codingLength);
    }
    void appendCoordinate(QString& out, qint64 cdnaOffset) const {
        HgvsNames::appendCoordinate(out, cdnaOffset, map.cdnaLength(), codingStart, codingLength);
    }
    QString prefix() const { return HgvsNames::prefix(coding); }
    // The bases along the sequence, introns and all, from an untranslated
    // position to the coding sequence's first base (5') or last (3'), as
    // the annotators measure it.
    qint64 utrDistance(qint64 position, bool fivePrime) const {
        const qint64 end = map.positionOfCdna(fivePrime ? codingStart : codingStart + codingLength - 1);
        return std::abs(position - end);
    }

    explicit Transcript(const GeneInfo* gene) : info(gene), map(*gene) {}
};

// Where a position lies in a transcript it falls inside.
struct Place {
    // Index into the map's exons, or of the exon before the intron.
    int exon = -1;
    bool inIntron = false;
    // Intron bases from its 5' and 3' ends, 1-based.
    qint64 fromIntronStart = 0;
    qint64 fromIntronEnd = 0;
    // Within an exon: whether it lies within the splice region's exon bases
    // of an intron's end.
    bool exonSpliceRegion = false;
};

} // namespace

namespace {

// Deletions longer than this are named without their bases, as ANN does.
constexpr qint64 kMaxNamedDeletion = 100;
// How far an insertion or deletion is moved towards the transcript's 3' end
// at most.
constexpr qint64 kMaxShift = 1000;

// An allele reduced to the bases it changes: `ref` replaced by `alt` from
// `start` on. An insertion replaces no base and goes before `start`.
struct Change {
    qint64 start = 0;
    QByteArray ref;
    QByteArray alt;

    bool isInsertion() const { return ref.isEmpty(); }
    bool isDeletion() const { return alt.isEmpty(); }
    bool isSubstitution() const { return ref.size() == alt.size(); }
    // The bases the change lies on: an insertion the one after it.
    qint64 first() const { return start; }
    qint64 last() const { return ref.isEmpty() ? start : start + ref.size() - 1; }
};

// The VCF allele with the bases it shares with REF at either end taken off.
Change normalised(qint64 position, QByteArray ref, QByteArray alt) {
    while (!ref.isEmpty() && !alt.isEmpty() && ref.front() == alt.front()) {
        ref.remove(0, 1);
        alt.remove(0, 1);
        position++;
    }
    while (!ref.isEmpty() && !alt.isEmpty() && ref.back() == alt.back()) {
        ref.chop(1);
        alt.chop(1);
    }
    return Change{position, ref, alt};
}

bool overlaps(qint64 first, qint64 last, qint64 regionFirst, qint64 regionLast) {
    return first <= regionLast && regionFirst <= last;
}

// The amino acids of the whole codons of `bases`.
QByteArray translated(const GeneticCode& code, const QByteArray& bases) {
    QByteArray protein;
    for (qsizetype i = 0; i + 3 <= bases.size(); i += 3) {
        protein += code.translate(bases.constData() + i);
    }
    return protein;
}

QString threeLetters(const QByteArray& protein) {
    QString names;
    for (const char letter : protein) {
        names += HgvsNames::aminoAcid(letter);
    }
    return names;
}

} // namespace


struct ConsequenceAnnotator::State {
    GixDbi* dbi = nullptr;
    GenomeBlockReader genome;
    GixDataId sequenceId;
    bool loaded = false;
    const GeneticCode* code = &GeneticCode::standard();
    ChromosomeGeneIndex index;
    std::vector<std::unique_ptr<Transcript>> transcripts;
    // The gene indexes of the chromosomes annotated before, most recent
    // first: a view sorted by another column than the position mixes
    // chromosomes in every window of rows.
    struct KeptChromosome {
        GixDataId sequenceId;
        const GeneticCode* code = nullptr;
        ChromosomeGeneIndex index;
        std::vector<quint32> byStart;
        std::vector<quint32> byEnd;
    };
    std::vector<KeptChromosome> kept;
    // The transcripts of [nearbyStart, nearbyEnd), and of the last window.
    qint64 nearbyStart = 0;
    qint64 nearbyEnd = 0;
    std::vector<quint32> nearbyGenes;
    std::vector<quint32> inWindow;
    // Gene numbers by the start and by the last base of their span, for the
    // neighbours of an intergenic variant.
    std::vector<quint32> byStart;
    std::vector<quint32> byEnd;

    explicit State(GixDbi* genomeDbi)
        : dbi(genomeDbi), genome(genomeDbi->getSequenceDbi(), kCachedBlocks) {}

    void load(const GixDataId& id, GixOpStatus& os);
    Transcript* transcript(quint32 number, GixOpStatus& os);
    const std::vector<quint32>& transcriptsNear(const GixRegion& window, GixOpStatus& os);
    void readCodingSequence(Transcript& transcript, GixOpStatus& os);

    void annotateAllele(qint64 position, const QByteArray& ref, const QByteArray& alt, int alleleIndex,
                        VariantConsequences& out, GixOpStatus& os);
    struct Bases;
    struct CodingEffect;
    bool gainsStart(const Transcript& transcript, qint64 cdna, char alt);
    QString coordinateOf(const Transcript& transcript, qint64 position) const;
    QString dnaName(const Transcript& transcript, const Change& change, const Bases& around) const;
    bool shiftThreePrime(Change& change, bool forward, const GixRegion& span, const Bases& around) const;
    CodingEffect codingEffect(const Transcript& transcript, qint64 firstOffset, qint64 lastOffset,
                              const QByteArray& altCdna, bool insertion, qint64 insertionCds) const;
    void annotateChange(const Transcript& transcript, const Change& normal, const Bases& around,
                        TranscriptConsequence base, VariantConsequences& out) const;
    void annotateSnv(const Transcript& transcript, qint64 position, char ref, char alt,
                     TranscriptConsequence base, VariantConsequences& out);
    // The name and id of gene `number`, as an intergenic variant's neighbour.
    bool nameGene(quint32 number, QString& name, QString& id, GixOpStatus& os);
    TranscriptConsequence intergenic(const Change& change, GixOpStatus& os);
};

// Keeps the current chromosome's gene index among the kept ones and makes
// `id`'s current, from those kept or read anew. The transcripts read for the
// chromosome left (their bases) are dropped: only the current chromosome's
// are held.
void ConsequenceAnnotator::State::load(const GixDataId& id, GixOpStatus& os) {
    if (loaded) {
        kept.insert(kept.begin(), KeptChromosome{sequenceId, code, std::move(index), std::move(byStart), std::move(byEnd)});
        if (kept.size() >= size_t(kKeptChromosomes)) {
            kept.pop_back();
        }
    }
    sequenceId = id;
    loaded = false;
    transcripts.clear();
    index = ChromosomeGeneIndex();
    nearbyStart = nearbyEnd = 0;
    nearbyGenes.clear();
    const auto found = std::find_if(kept.begin(), kept.end(), [&id](const KeptChromosome& chromosome) {
        return chromosome.sequenceId == id;
    });
    if (found != kept.end()) {
        code = found->code;
        index = std::move(found->index);
        byStart = std::move(found->byStart);
        byEnd = std::move(found->byEnd);
        kept.erase(found);
        transcripts.resize(index.geneCount());
        loaded = true;
        return;
    }
    const GixSequence sequence = dbi->getSequenceDbi()->getSequenceObject(id, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    code = &GeneticCode::forSequence(sequence.name);
    index.load(dbi->getFeatureDbi(), id, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    transcripts.resize(index.geneCount());
    byStart.resize(index.geneCount());
    for (quint32 number = 0; number < byStart.size(); number++) {
        byStart[number] = number;
    }
    byEnd = byStart;
    std::sort(byStart.begin(), byStart.end(), [this](quint32 a, quint32 b) {
        return index.geneRegion(a).start < index.geneRegion(b).start;
    });
    std::sort(byEnd.begin(), byEnd.end(), [this](quint32 a, quint32 b) {
        return index.geneRegion(a).endPos() < index.geneRegion(b).endPos();
    });
    loaded = true;
}

// The transcripts whose span overlaps `window`, by number. They are found
// among those of a stretch kNearbyBases past the window, kept while the
// windows of the variants that follow lie inside it, and read in one read
// transaction: a query outside one locks and checks the file anew, which
// costs more than the query itself.
const std::vector<quint32>& ConsequenceAnnotator::State::transcriptsNear(const GixRegion& window, GixOpStatus& os) {
    if (window.start < nearbyStart || window.endPos() > nearbyEnd) {
        nearbyStart = window.start;
        nearbyEnd = window.endPos() + kNearbyBases;
        nearbyGenes = index.genesOverlapping(GixRegion(nearbyStart, nearbyEnd - nearbyStart));
        const std::unique_ptr<GixDbiTransaction> transaction = dbi->startTransaction(os);
        for (const quint32 number : nearbyGenes) {
            if (transcript(number, os) == nullptr) {
                nearbyEnd = nearbyStart;
                return inWindow;
            }
        }
    }
    inWindow.clear();
    for (const quint32 number : nearbyGenes) {
        const GixRegion& span = index.geneRegion(number);
        if (span.start < window.endPos() && window.start < span.endPos()) {
            inWindow.push_back(number);
        }
    }
    return inWindow;
}

Transcript* ConsequenceAnnotator::State::transcript(quint32 number, GixOpStatus& os) {
    std::unique_ptr<Transcript>& held = transcripts[number];
    if (held != nullptr) {
        return held.get();
    }
    const GeneInfo* info = index.gene(number, os);
    if (info == nullptr || os.isCanceledOrFailed()) {
        return nullptr;
    }
    held = std::make_unique<Transcript>(info);
    readCodingSequence(*held, os);
    return os.isCanceledOrFailed() ? nullptr : held.get();
}

namespace {

// Each byte in upper case, and its complement in upper case: a transcript's
// bases are upper-cased (and complemented) in one pass as they are copied,
// the genome's whole coding bases a run.
struct UpperCaseTables {
    char upper[256];
    char complementUpper[256];

    constexpr UpperCaseTables() : upper(), complementUpper() {
        for (int i = 0; i < 256; i++) {
            upper[i] = i >= 'a' && i <= 'z' ? char(i - 'a' + 'A') : char(i);
        }
        for (int i = 0; i < 256; i++) {
            complementUpper[i] = upper[i];
        }
        const char* const from = "ACGTacgt";
        const char* const to = "TGCATGCA";
        for (int i = 0; i < 8; i++) {
            complementUpper[static_cast<unsigned char>(from[i])] = to[i];
        }
    }
};

constexpr UpperCaseTables kUpperCase;

// `bases` in upper case at the end of `cdna`, reverse-complemented unless
// `forward`.
void appendUpperCase(QByteArray& cdna, const QByteArray& bases, bool forward) {
    const qsizetype at = cdna.size();
    const qsizetype size = bases.size();
    cdna.resize(at + size);
    char* const to = cdna.data() + at;
    const unsigned char* const from = reinterpret_cast<const unsigned char*>(bases.constData());
    if (forward) {
        for (qsizetype i = 0; i < size; i++) {
            to[i] = kUpperCase.upper[from[i]];
        }
    } else {
        for (qsizetype i = 0; i < size; i++) {
            to[i] = kUpperCase.complementUpper[from[size - 1 - i]];
        }
    }
}

} // namespace

// The warnings as the annotators give them: one per transcript, the first
// that holds of stops before the last codon (more than one), a length that
// is no multiple of three, a first codon that cannot start translation and
// a last codon that is no stop.
void ConsequenceAnnotator::State::readCodingSequence(Transcript& transcript, GixOpStatus& os) {
    if (!transcript.map.isCoding()) {
        return;
    }
    const bool forward = transcript.map.strand() != GixStrand::Complementary;
    transcript.cdna.reserve(transcript.map.cdnaLength());
    for (const TranscriptMap::Exon& exon : transcript.map.exons()) {
        const QByteArray bases = genome.basesAt(sequenceId, exon.region.start - 1, exon.region.length, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        appendUpperCase(transcript.cdna, bases, forward);
    }
    const qint64 leading = std::min<qint64>(transcript.map.leadingPhase(), transcript.map.cdsLength());
    transcript.codingStart = transcript.map.cdsStartInCdna() + leading;
    transcript.codingLength = transcript.map.cdsLength() - leading;
    transcript.cds = transcript.cdna.mid(transcript.codingStart, transcript.codingLength);
    transcript.coding = isProteinCodingType(transcript.info->type);
    transcript.fivePrimeUtr = transcript.cdna.left(transcript.codingStart);
    const QByteArray& cds = transcript.cds;
    const qint64 codons = qint64(cds.size()) / 3;
    transcript.proteinLength = std::max<qint64>(0, codons - 1);
    int stops = 0;
    for (qint64 codon = 0; codon < codons; codon++) {
        if (code->translate(cds.constData() + 3 * codon) == '*') {
            stops++;
        }
    }
    const bool lastIsStop = codons > 0 && code->translate(cds.constData() + 3 * (codons - 1)) == '*';
    const int internalStops = stops - (lastIsStop ? 1 : 0);
    if (!transcript.coding) {
        return;
    }
    if (internalStops > 1) {
        transcript.warnings.append(QStringLiteral("WARNING_TRANSCRIPT_MULTIPLE_STOP_CODONS"));
    } else if (cds.size() % 3 != 0) {
        transcript.warnings.append(QStringLiteral("WARNING_TRANSCRIPT_INCOMPLETE"));
    } else if (codons == 0 || !code->isStart(cds.left(3))) {
        transcript.warnings.append(QStringLiteral("WARNING_TRANSCRIPT_NO_START_CODON"));
    } else if (!lastIsStop) {
        transcript.warnings.append(QStringLiteral("WARNING_TRANSCRIPT_NO_STOP_CODON"));
    }
}

namespace {

qint64 lastBase(const GixRegion& region) {
    return region.endPos() - 1;
}

// Where `position`, inside the transcript's span, lies.
Place placeOf(const TranscriptMap& map, qint64 position) {
    Place place;
    const bool forward = map.strand() != GixStrand::Complementary;
    const std::vector<TranscriptMap::Exon>& exons = map.exons();
    const int count = int(exons.size());
    for (int i = 0; i < count; i++) {
        const GixRegion& exon = exons[size_t(i)].region;
        if (exon.start <= position && position < exon.endPos()) {
            place.exon = i;
            const qint64 fromFivePrime = forward ? position - exon.start : lastBase(exon) - position;
            const qint64 fromThreePrime = exon.length - 1 - fromFivePrime;
            // As the annotators have it, the last exon's 3' end too, though
            // no intron follows it; never the first exon's 5' end.
            place.exonSpliceRegion =
                (i > 0 && fromFivePrime < kSpliceRegionExonBases) || fromThreePrime < kSpliceRegionExonBases;
            return place;
        }
    }
    for (int i = 0; i + 1 < count; i++) {
        const GixRegion& before = exons[size_t(i)].region;
        const GixRegion& after = exons[size_t(i + 1)].region;
        const bool between = forward ? position > lastBase(before) && position < after.start
                                     : position < before.start && position > lastBase(after);
        if (between) {
            place.exon = i;
            place.inIntron = true;
            place.fromIntronStart = forward ? position - lastBase(before) : before.start - position;
            place.fromIntronEnd = forward ? after.start - position : position - lastBase(after);
            return place;
        }
    }
    return place;
}

QString bases(const QByteArray& ref, const QByteArray& alt) {
    return QString::fromLatin1(ref) + QLatin1Char('>') + QString::fromLatin1(alt);
}

// "Cgc/Tgc": the codons with the changed bases in upper case.
QString codonChange(const QByteArray& ref, const QByteArray& alt) {
    QString refText;
    QString altText;
    for (qsizetype i = 0; i < ref.size(); i++) {
        const bool changed = i >= alt.size() || ref.at(i) != alt.at(i);
        refText += changed ? QChar::fromLatin1(ref.at(i)).toUpper() : QChar::fromLatin1(ref.at(i)).toLower();
    }
    for (qsizetype i = 0; i < alt.size(); i++) {
        const bool changed = i >= ref.size() || ref.at(i) != alt.at(i);
        altText += changed ? QChar::fromLatin1(alt.at(i)).toUpper() : QChar::fromLatin1(alt.at(i)).toLower();
    }
    return refText + QLatin1Char('/') + altText;
}

// A list of the one term `term`, shared: most entries have one term, and a
// shared list costs no allocation.
const QList<ConsequenceTerm>& only(ConsequenceTerm term) {
    static const std::vector<QList<ConsequenceTerm>> lists = [] {
        std::vector<QList<ConsequenceTerm>> all;
        for (const ConsequenceTerm each : ConsequenceTerms::all()) {
            all.push_back({each});
        }
        return all;
    }();
    return lists[size_t(ConsequenceTerms::severityRank(term))];
}

void sortTerms(QList<ConsequenceTerm>& terms) {
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
}

void finish(TranscriptConsequence& entry) {
    if (entry.terms.size() > 1) {
        sortTerms(entry.terms);
    }
    entry.impact = ConsequenceTerms::impact(entry.terms.constFirst());
}

} // namespace

// The genome's bases around a change, read once per allele.
struct ConsequenceAnnotator::State::Bases {
    qint64 from = 0;
    QByteArray bases;

    char at(qint64 position) const {
        const qint64 offset = position - from;
        return offset >= 0 && offset < bases.size() ? bases.at(offset) : 'N';
    }
    QByteArray range(qint64 first, qint64 length) const {
        QByteArray result;
        for (qint64 i = 0; i < length; i++) {
            result += at(first + i);
        }
        return result;
    }
};

QString ConsequenceAnnotator::State::coordinateOf(const Transcript& transcript, qint64 position) const {
    const TranscriptMap& map = transcript.map;
    const bool forward = map.strand() != GixStrand::Complementary;
    const GixRegion& span = transcript.info->region;
    if (position < span.start || position > lastBase(span)) {
        const bool before = position < span.start;
        const qint64 distance = before ? span.start - position : position - lastBase(span);
        const bool upstream = before == forward;
        return transcript.coordinate(upstream ? -distance : map.cdnaLength() - 1 + distance);
    }
    const Place place = placeOf(map, position);
    if (place.exon < 0) {
        return QString();
    }
    if (!place.inIntron) {
        return transcript.coordinate(map.cdnaOffset(position));
    }
    const std::vector<TranscriptMap::Exon>& exons = map.exons();
    if (place.fromIntronStart <= place.fromIntronEnd) {
        const TranscriptMap::Exon& exon = exons[size_t(place.exon)];
        return HgvsNames::intronCoordinate(transcript.coordinate(exon.cdnaStart + exon.region.length - 1),
                                           place.fromIntronStart);
    }
    return HgvsNames::intronCoordinate(transcript.coordinate(exons[size_t(place.exon + 1)].cdnaStart),
                                       -place.fromIntronEnd);
}

// "c.52_52+1delAG", "c.4dupC", "c.7_8insAT", "c.5_6delAGinsTT".
QString ConsequenceAnnotator::State::dnaName(const Transcript& transcript, const Change& change,
                                             const Bases& around) const {
    const bool forward = transcript.map.strand() != GixStrand::Complementary;
    const auto onStrand = [forward](const QByteArray& bases) {
        return QString::fromLatin1(forward ? bases : HgvsNames::reverseComplement(bases));
    };
    const auto range = [&](qint64 low, qint64 high) {
        const qint64 first = forward ? low : high;
        const qint64 last = forward ? high : low;
        const QString firstName = coordinateOf(transcript, first);
        return first == last ? firstName : firstName + QLatin1Char('_') + coordinateOf(transcript, last);
    };
    const QString prefix = transcript.prefix();
    if (change.isInsertion()) {
        const qint64 length = change.alt.size();
        // Inserted bases that repeat those just before them, in the
        // transcript's direction, are a duplication.
        const qint64 repeatStart = forward ? change.start - length : change.start;
        if (around.range(repeatStart, length) == change.alt) {
            return prefix + range(repeatStart, repeatStart + length - 1) + QStringLiteral("dup") + onStrand(change.alt);
        }
        return prefix + range(change.start - 1, change.start) + QStringLiteral("ins") + onStrand(change.alt);
    }
    const QString deleted = range(change.start, change.last());
    if (change.isDeletion()) {
        return prefix + deleted + QStringLiteral("del") +
               (change.ref.size() > kMaxNamedDeletion ? QString() : onStrand(change.ref));
    }
    return prefix + deleted + QStringLiteral("del") + onStrand(change.ref) + QStringLiteral("ins") + onStrand(change.alt);
}

// Moves an insertion or deletion of a plus-strand transcript towards its 3'
// end while the bases allow, within the transcript: the place the
// annotators name it at. On the minus strand they keep the VCF's place,
// left-aligned on the sequence, which is the transcript's 3' end already.
bool ConsequenceAnnotator::State::shiftThreePrime(Change& change, bool forward, const GixRegion& span,
                                                  const Bases& around) const {
    if (!forward || change.isSubstitution() || (!change.isInsertion() && !change.isDeletion())) {
        return false;
    }
    QByteArray& moved = change.isInsertion() ? change.alt : change.ref;
    const qint64 length = moved.size();
    qint64 steps = 0;
    if (forward) {
        // The base after the change equals the change's first base.
        for (; steps < kMaxShift; steps++) {
            const qint64 next = change.isInsertion() ? change.start : change.start + length;
            if (next > lastBase(span) || around.at(next) != moved.front()) {
                break;
            }
            moved = moved.mid(1) + moved.front();
            change.start++;
        }
    } else {
        for (; steps < kMaxShift; steps++) {
            const qint64 previous = change.start - 1;
            if (previous < span.start || around.at(previous) != moved.back()) {
                break;
            }
            moved = moved.back() + moved.chopped(1);
            change.start--;
        }
    }
    return steps > 0;
}

// What a change does to a coding sequence: its terms (frameshift, in-frame
// insertion or deletion, the stop and start terms, or those of a codon
// change), its protein name and its codons.
struct ConsequenceAnnotator::State::CodingEffect {
    QList<ConsequenceTerm> terms;
    QString hgvsP;
    QString codonChange;
    QString aminoAcidChange;
};

ConsequenceAnnotator::State::CodingEffect ConsequenceAnnotator::State::codingEffect(const Transcript& transcript,
                                                                                  qint64 firstOffset, qint64 lastOffset,
                                                                                  const QByteArray& altCdna,
                                                                                  bool insertion,
                                                                                  qint64 insertionCds) const {
    CodingEffect effect;
    const bool forward = transcript.map.strand() != GixStrand::Complementary;
    const qint64 cdsStart = transcript.codingStart;
    const QByteArray refTail = transcript.cdna.mid(cdsStart);
    const QByteArray altTail = altCdna.mid(cdsStart);
    const qint64 net = qint64(altCdna.size()) - qint64(transcript.cdna.size());
    const qint64 codons = transcript.codingLength / 3;
    const auto codonOf = [&](qint64 cdsOffset) {
        return std::clamp<qint64>(cdsOffset / 3, 0, std::max<qint64>(0, codons - 1));
    };
    const qint64 firstCodon = insertion ? codonOf(insertionCds) : codonOf(std::max<qint64>(0, firstOffset - cdsStart));
    const qint64 lastCodon = insertion ? firstCodon : codonOf(std::min(lastOffset - cdsStart, transcript.codingLength - 1));
    const qint64 regionStart = 3 * firstCodon;
    const qint64 regionLength = 3 * (lastCodon - firstCodon + 1);
    const QByteArray refRegion = refTail.mid(regionStart, regionLength);
    const QByteArray altRegion = altTail.mid(regionStart, std::max<qint64>(0, regionLength + net));
    const QByteArray refAas = translated(*code, refRegion);
    const QByteArray altAas = translated(*code, altRegion);
    effect.codonChange = codonChange(refRegion.toLower(), altRegion.toLower());
    effect.aminoAcidChange = refAas == altAas ? QString::fromLatin1(refAas)
                                              : QString::fromLatin1(refAas) + QLatin1Char('/') + QString::fromLatin1(altAas);
    const bool startCodon = firstCodon == 0 && code->isStart(refTail.left(3));
    const bool startLost = startCodon && !code->isStart(altTail.left(3));
    const bool refStop = refAas.contains('*');
    const bool altStop = altAas.contains('*');

    if (net % 3 != 0) {
        effect.terms.append(ConsequenceTerm::Frameshift);
        // Named at the first amino acid the shifted frame changes.
        qint64 changed = firstCodon;
        for (; changed < codons; changed++) {
            const qint64 at = 3 * changed;
            if (at + 3 > altTail.size() || code->translate(refTail.constData() + at) != code->translate(altTail.constData() + at)) {
                break;
            }
        }
        changed = std::min(changed, codons - 1);
        effect.hgvsP = QStringLiteral("p.%1%2fs")
                           .arg(HgvsNames::aminoAcid(code->translate(refTail.constData() + 3 * changed)))
                           .arg(changed + 1);
        if (startLost) {
            effect.terms.append(ConsequenceTerm::StartLost);
        }
        // Judged on the changed codons alone, as in frame.
        if (refStop && !altStop) {
            effect.terms.append(ConsequenceTerm::StopLost);
        } else if (altStop && !refStop) {
            effect.terms.append(ConsequenceTerm::StopGained);
        }
        return effect;
    }

    // The amino acids that differ, with their first position.
    qsizetype head = 0;
    while (head < refAas.size() && head < altAas.size() && refAas.at(head) == altAas.at(head)) {
        head++;
    }
    qsizetype tail = 0;
    while (tail < refAas.size() - head && tail < altAas.size() - head &&
           refAas.at(refAas.size() - 1 - tail) == altAas.at(altAas.size() - 1 - tail)) {
        tail++;
    }
    const QByteArray refChanged = refAas.mid(head, refAas.size() - head - tail);
    const QByteArray altChanged = altAas.mid(head, altAas.size() - head - tail);
    const qint64 firstChanged = firstCodon + head + 1;
    // The reference amino acid at 1-based `position` of the protein.
    const auto refAa = [&](qint64 position) {
        const qint64 at = 3 * (position - 1);
        return at >= 0 && at + 3 <= refTail.size() ? code->translate(refTail.constData() + at) : '?';
    };
    const auto name = [&](qint64 position) { return HgvsNames::aminoAcid(refAa(position)) + QString::number(position); };

    if (net == 0) {
        // Codons changed in place.
        ConsequenceTerm term = ConsequenceTerm::Missense;
        if (startCodon) {
            term = startLost ? ConsequenceTerm::StartLost : ConsequenceTerm::InitiatorCodon;
        } else if (refStop) {
            term = altStop ? ConsequenceTerm::StopRetained : ConsequenceTerm::StopLost;
        } else if (altStop) {
            term = ConsequenceTerm::StopGained;
        } else if (refChanged.isEmpty()) {
            term = ConsequenceTerm::Synonymous;
        }
        effect.terms.append(term);
        if (refChanged.isEmpty()) {
            const QString first = HgvsNames::aminoAcid((refAas.isEmpty() ? '?' : refAas.at(0)));
            effect.hgvsP = refAas.isEmpty() ? QStringLiteral("p.%1%2%1").arg(first).arg(firstCodon + 1)
                                            : QStringLiteral("p.%1%2=").arg(first).arg(firstCodon + 1);
        } else if (term == ConsequenceTerm::StartLost || term == ConsequenceTerm::InitiatorCodon) {
            effect.hgvsP = QStringLiteral("p.%1%2?").arg(threeLetters(refChanged)).arg(firstChanged);
        } else if (term == ConsequenceTerm::StopLost) {
            effect.hgvsP = QStringLiteral("p.%1%2%3ext*?").arg(threeLetters(refChanged)).arg(firstChanged).arg(threeLetters(altChanged));
        } else if (term == ConsequenceTerm::StopGained && altChanged == "*") {
            effect.hgvsP = QStringLiteral("p.%1%2*").arg(threeLetters(refChanged)).arg(firstChanged);
        } else {
            effect.hgvsP = QStringLiteral("p.%1%2%3").arg(threeLetters(refChanged)).arg(firstChanged).arg(threeLetters(altChanged));
        }
        return effect;
    }

    // In frame: conservative when the change keeps the codons around it
    // whole, as the annotators judge it.
    const qint64 changeStart = insertion ? insertionCds : firstOffset - cdsStart;
    const bool onBoundary = changeStart % 3 == 0;
    if (insertion) {
        // On the minus strand the annotators place the insertion by the base
        // before it, so that one inside a codon's first two bases, or one
        // that repeats the codon, counts as conservative too.
        const bool conservative =
            forward ? onBoundary
                    : insertionCds % 3 != 1 || altRegion.startsWith(refRegion) || altRegion.endsWith(refRegion);
        effect.terms.append(conservative ? ConsequenceTerm::ConservativeInframeInsertion
                                         : ConsequenceTerm::DisruptiveInframeInsertion);
    } else {
        const bool conservative = onBoundary || refRegion.startsWith(altRegion);
        effect.terms.append(conservative ? ConsequenceTerm::ConservativeInframeDeletion
                                         : ConsequenceTerm::DisruptiveInframeDeletion);
    }
    if (startLost) {
        effect.terms.append(ConsequenceTerm::StartLost);
    }
    if (refStop && !altStop) {
        effect.terms.append(ConsequenceTerm::StopLost);
    } else if (altStop && !refStop) {
        effect.terms.append(ConsequenceTerm::StopGained);
    }
    if (refChanged.isEmpty()) {
        // Amino acids inserted after position firstChanged - 1.
        const qint64 before = firstChanged - 1;
        const qsizetype length = altChanged.size();
        QByteArray preceding;
        for (qint64 position = before - length + 1; position <= before; position++) {
            preceding += refAa(position);
        }
        if (before >= length && preceding == altChanged) {
            effect.hgvsP = length == 1 ? QStringLiteral("p.%1dup").arg(name(before))
                                       : QStringLiteral("p.%1_%2dup").arg(name(before - length + 1), name(before));
        } else if (before >= 1) {
            effect.hgvsP = QStringLiteral("p.%1_%2ins%3").arg(name(before), name(before + 1), threeLetters(altChanged));
        } else {
            effect.hgvsP = QStringLiteral("p.%1ins%2").arg(before).arg(threeLetters(altChanged));
        }
        return effect;
    }
    const qint64 lastChanged = firstChanged + refChanged.size() - 1;
    const QString span = refChanged.size() == 1 ? name(firstChanged)
                                                : name(firstChanged) + QLatin1Char('_') + name(lastChanged);
    effect.hgvsP = altChanged.isEmpty() ? QStringLiteral("p.%1del").arg(span)
                                        : QStringLiteral("p.%1delins%2").arg(span, threeLetters(altChanged));
    return effect;
}

void ConsequenceAnnotator::State::annotateChange(const Transcript& transcript, const Change& normal, const Bases& around,
                                                TranscriptConsequence base, VariantConsequences& out) const {
    const TranscriptMap& map = transcript.map;
    const bool forward = map.strand() != GixStrand::Complementary;
    const GixRegion& span = transcript.info->region;
    if (normal.last() < span.start || normal.first() > lastBase(span)) {
        const bool before = normal.last() < span.start;
        const qint64 distance = before ? span.start - normal.start : normal.start - lastBase(span);
        if (distance > kUpDownstreamDistance) {
            return;
        }
        TranscriptConsequence entry = base;
        entry.terms = only(before == forward ? ConsequenceTerm::Upstream : ConsequenceTerm::Downstream);
        entry.distance = distance;
        entry.hgvsC = dnaName(transcript, normal, around);
        finish(entry);
        out.append(std::move(entry));
        return;
    }
    Change change = normal;
    if (shiftThreePrime(change, forward, span, around)) {
        base.messages.append(QStringLiteral("INFO_REALIGN_3_PRIME"));
    }
    base.hgvsC = dnaName(transcript, change, around);
    const qint64 first = change.first();
    const qint64 last = change.last();

    // The exons, introns and splice sites the change lies on.
    const std::vector<TranscriptMap::Exon>& exons = map.exons();
    const int exonCount = int(exons.size());
    int firstExonHit = -1;
    int firstIntronHit = -1;
    int firstExonLost = -1;
    bool donor = false;
    bool acceptor = false;
    bool region = false;
    for (int i = 0; i < exonCount; i++) {
        const GixRegion& exon = exons[size_t(i)].region;
        if (overlaps(first, last, exon.start, lastBase(exon)) && firstExonHit < 0) {
            firstExonHit = i;
        }
        if (change.isDeletion() && first <= exon.start && last >= lastBase(exon) && firstExonLost < 0) {
            firstExonLost = i;
        }
        // The exon's splice region: its first bases after an intron, its
        // last bases always (as the annotators have it).
        const qint64 fivePrimeFirst = forward ? exon.start : lastBase(exon) - kSpliceRegionExonBases + 1;
        const qint64 threePrimeFirst = forward ? lastBase(exon) - kSpliceRegionExonBases + 1 : exon.start;
        if ((i > 0 && overlaps(first, last, fivePrimeFirst, fivePrimeFirst + kSpliceRegionExonBases - 1)) ||
            overlaps(first, last, threePrimeFirst, threePrimeFirst + kSpliceRegionExonBases - 1)) {
            region = true;
        }
        if (i + 1 == exonCount) {
            continue;
        }
        const GixRegion& next = exons[size_t(i + 1)].region;
        const qint64 intronFirst = forward ? exon.endPos() : next.endPos();
        const qint64 intronLast = forward ? next.start - 1 : exon.start - 1;
        if (intronFirst > intronLast || !overlaps(first, last, intronFirst, intronLast)) {
            continue;
        }
        if (firstIntronHit < 0) {
            firstIntronHit = i;
        }
        // Intron bases counted from its 5' end (donor) and its 3' end.
        const auto fromFivePrime = [&](qint64 fromBase, qint64 toBase, qint64& low, qint64& high) {
            low = forward ? intronFirst + fromBase - 1 : intronLast - toBase + 1;
            high = forward ? intronFirst + toBase - 1 : intronLast - fromBase + 1;
        };
        const auto fromThreePrime = [&](qint64 fromBase, qint64 toBase, qint64& low, qint64& high) {
            low = forward ? intronLast - toBase + 1 : intronFirst + fromBase - 1;
            high = forward ? intronLast - fromBase + 1 : intronFirst + toBase - 1;
        };
        qint64 low = 0;
        qint64 high = 0;
        fromFivePrime(1, kSpliceSiteBases, low, high);
        donor = donor || overlaps(first, last, std::max(low, intronFirst), std::min(high, intronLast));
        fromThreePrime(1, kSpliceSiteBases, low, high);
        acceptor = acceptor || overlaps(first, last, std::max(low, intronFirst), std::min(high, intronLast));
        fromFivePrime(kSpliceRegionIntronFirst, kSpliceRegionIntronLast, low, high);
        region = region || overlaps(first, last, std::max(low, intronFirst), std::min(high, intronLast));
        fromThreePrime(kSpliceRegionIntronFirst, kSpliceRegionIntronLast, low, high);
        region = region || overlaps(first, last, std::max(low, intronFirst), std::min(high, intronLast));
    }
    QList<ConsequenceTerm> spliceTerms;
    if (donor) {
        spliceTerms.append(ConsequenceTerm::SpliceDonor);
    }
    if (acceptor) {
        spliceTerms.append(ConsequenceTerm::SpliceAcceptor);
    }
    if (region) {
        spliceTerms.append(ConsequenceTerm::SpliceRegion);
    }
    if (firstIntronHit >= 0) {
        spliceTerms.append(ConsequenceTerm::Intron);
    }
    TranscriptConsequence entry = base;
    if (firstExonHit >= 0) {
        entry.rank = firstExonHit + 1;
        entry.rankCount = exonCount;
    } else if (firstIntronHit >= 0) {
        entry.rank = firstIntronHit + 1;
        entry.rankCount = exonCount - 1;
    }
    if (firstExonLost >= 0) {
        entry.rank = firstExonLost + 1;
        entry.rankCount = exonCount;
        entry.terms = spliceTerms;
        entry.terms.append(ConsequenceTerm::ExonLoss);
        finish(entry);
        out.append(std::move(entry));
        return;
    }
    if (!map.isCoding() || firstExonHit < 0) {
        entry.terms = spliceTerms;
        if (firstExonHit >= 0) {
            entry.terms.append(ConsequenceTerm::NonCodingTranscriptExon);
        }
        if (entry.terms.isEmpty()) {
            return;
        }
        finish(entry);
        out.append(std::move(entry));
        return;
    }

    // The exonic bases changed, as cDNA offsets (5' to 3'), and the cDNA
    // with the change made.
    const qint64 cdsStart = transcript.codingStart;
    const qint64 cdsLast = cdsStart + transcript.codingLength - 1;
    QByteArray altCdna = transcript.cdna;
    qint64 firstOffset = -1;
    qint64 lastOffset = -1;
    qint64 insertionCds = 0;
    const QByteArray altOnStrand = forward ? change.alt : HgvsNames::reverseComplement(change.alt);
    if (change.isInsertion()) {
        const qint64 at = map.cdnaOffset(change.start);
        firstOffset = lastOffset = at;
        const qint64 insertAt = forward ? at : at + 1;
        if (at >= 0) {
            altCdna.insert(insertAt, altOnStrand);
        }
        insertionCds = at - cdsStart;
    } else {
        std::vector<qint64> offsets;
        for (qint64 position = first; position <= last; position++) {
            const qint64 offset = map.cdnaOffset(position);
            if (offset >= 0) {
                offsets.push_back(offset);
            }
        }
        std::sort(offsets.begin(), offsets.end());
        firstOffset = offsets.front();
        lastOffset = offsets.back();
        if (change.isSubstitution()) {
            for (qint64 position = first; position <= last; position++) {
                const qint64 offset = map.cdnaOffset(position);
                if (offset >= 0) {
                    altCdna[offset] = forward ? change.alt.at(position - first)
                                              : HgvsNames::reverseComplement(change.alt.mid(position - first, 1)).at(0);
                }
            }
        } else {
            altCdna.replace(firstOffset, lastOffset - firstOffset + 1, offsets.size() == size_t(change.ref.size()) ? altOnStrand : QByteArray());
        }
    }
    const bool codingHit = firstOffset <= cdsLast && lastOffset >= cdsStart && firstOffset >= 0;
    if (!transcript.coding && firstOffset >= 0) {
        entry.terms = spliceTerms;
        entry.terms.append(ConsequenceTerm::NonCodingTranscriptExon);
    } else if (codingHit) {
        const CodingEffect effect =
            codingEffect(transcript, firstOffset, lastOffset, altCdna, change.isInsertion(), insertionCds);
        entry.terms = effect.terms + spliceTerms;
        entry.hgvsP = effect.hgvsP;
        entry.codonChange = effect.codonChange;
        entry.aminoAcidChange = effect.aminoAcidChange;
        const qint64 startOffset = map.cdnaOffset(change.start);
        entry.cdnaPosition = startOffset >= 0 ? startOffset + 1 : 0;
        entry.cdnaLength = map.cdnaLength();
        const qint64 cdsPosition = change.isInsertion() ? insertionCds : std::max(firstOffset, cdsStart) - cdsStart;
        entry.cdsPosition = cdsPosition + 1;
        entry.cdsLength = transcript.codingLength;
        entry.proteinPosition = cdsPosition / 3 + 1;
        entry.proteinLength = transcript.proteinLength;
    } else {
        entry.terms = spliceTerms;
    }
    if (!entry.terms.isEmpty()) {
        finish(entry);
        out.append(std::move(entry));
    }
    // Each untranslated part the change lies on is an entry of its own, with
    // the change's distance to the coding sequence.
    for (const bool fivePrime : {true, false}) {
        const bool hit = fivePrime ? firstOffset < cdsStart : lastOffset > cdsLast;
        if (firstOffset < 0 || !hit) {
            continue;
        }
        TranscriptConsequence utr = base;
        utr.rank = entry.rank;
        utr.rankCount = entry.rankCount;
        utr.terms = only(fivePrime ? ConsequenceTerm::FivePrimeUtr : ConsequenceTerm::ThreePrimeUtr);
        // The untranslated base nearest the coding sequence; 0 when the
        // change reaches into it.
        const bool intoCoding = fivePrime ? lastOffset >= cdsStart : firstOffset <= cdsLast;
        qint64 nearest = -1;
        for (qint64 position = first; position <= last && !intoCoding; position++) {
            const qint64 offset = map.cdnaOffset(position);
            if (offset >= 0 && (fivePrime ? offset < cdsStart : offset > cdsLast)) {
                const qint64 distance = transcript.utrDistance(position, fivePrime);
                nearest = nearest < 0 ? distance : std::min(nearest, distance);
            }
        }
        utr.distance = intoCoding ? 0 : std::max<qint64>(0, nearest);
        finish(utr);
        out.append(std::move(utr));
    }
}

// Whether, with the base `alt` at cDNA offset `cdna` of the 5' UTR, a codon
// over it that lies wholly in the UTR may start translation. Whether it
// could before does not matter: so the annotators judge.
bool ConsequenceAnnotator::State::gainsStart(const Transcript& transcript, qint64 cdna, char alt) {
    const QByteArray& utr = transcript.fivePrimeUtr;
    QByteArray changed = utr;
    changed[cdna] = alt;
    for (qint64 start = std::max<qint64>(0, cdna - 2); start <= cdna && start + 2 < utr.size(); start++) {
        if (code->isStart(changed.mid(start, 3))) {
            return true;
        }
    }
    return false;
}

void ConsequenceAnnotator::State::annotateSnv(const Transcript& transcript, qint64 position, char ref, char alt,
                                             TranscriptConsequence base, VariantConsequences& out) {
    const TranscriptMap& map = transcript.map;
    const GeneInfo& info = *transcript.info;
    const bool forward = map.strand() != GixStrand::Complementary;
    const char refBase = forward ? ref : HgvsNames::complement(ref);
    const char altBase = forward ? alt : HgvsNames::complement(alt);
    // "c.", the coordinate `offset` or an intron's, "A>G": in one string.
    const auto name = [&](qint64 offset, qint64 intronDistance) {
        QString hgvs;
        hgvs.reserve(24);
        hgvs.append(transcript.prefix());
        transcript.appendCoordinate(hgvs, offset);
        if (intronDistance != 0) {
            HgvsNames::appendIntronDistance(hgvs, intronDistance);
        }
        hgvs.append(QLatin1Char(refBase)).append(QLatin1Char('>')).append(QLatin1Char(altBase));
        return hgvs;
    };
    const GixRegion& span = info.region;
    if (position < span.start || position >= span.endPos()) {
        const bool before = position < span.start;
        const qint64 distance = before ? span.start - position : position - lastBase(span);
        if (distance > kUpDownstreamDistance) {
            return;
        }
        const bool upstream = before == forward;
        TranscriptConsequence entry = base;
        entry.terms = only(upstream ? ConsequenceTerm::Upstream : ConsequenceTerm::Downstream);
        entry.distance = distance;
        const qint64 offset = upstream ? -distance : map.cdnaLength() - 1 + distance;
        entry.hgvsC = name(offset, 0);
        finish(entry);
        out.append(std::move(entry));
        return;
    }
    const Place place = placeOf(map, position);
    if (place.exon < 0) {
        return;
    }
    const int exonCount = int(map.exons().size());
    TranscriptConsequence entry = base;
    if (place.inIntron) {
        entry.rank = place.exon + 1;
        entry.rankCount = exonCount - 1;
        entry.terms = only(ConsequenceTerm::Intron);
        if (place.fromIntronStart <= kSpliceSiteBases) {
            entry.terms.append(ConsequenceTerm::SpliceDonor);
        }
        if (place.fromIntronEnd <= kSpliceSiteBases) {
            entry.terms.append(ConsequenceTerm::SpliceAcceptor);
        }
        const auto inRegion = [](qint64 distance) {
            return distance >= kSpliceRegionIntronFirst && distance <= kSpliceRegionIntronLast;
        };
        if (inRegion(place.fromIntronStart) || inRegion(place.fromIntronEnd)) {
            entry.terms.append(ConsequenceTerm::SpliceRegion);
        }
        const std::vector<TranscriptMap::Exon>& exons = map.exons();
        if (place.fromIntronStart <= place.fromIntronEnd) {
            const TranscriptMap::Exon& exon = exons[size_t(place.exon)];
            entry.hgvsC = name(exon.cdnaStart + exon.region.length - 1, place.fromIntronStart);
        } else {
            entry.hgvsC = name(exons[size_t(place.exon + 1)].cdnaStart, -place.fromIntronEnd);
        }
        finish(entry);
        out.append(std::move(entry));
        return;
    }
    entry.rank = place.exon + 1;
    entry.rankCount = exonCount;
    const qint64 cdna = map.cdnaOffset(position);
    entry.hgvsC = name(cdna, 0);
    // An exon of a transcript the annotators take as non-coding; its UTR
    // entries, for one that has a coding region all the same, come besides.
    const auto nonCodingExon = [&]() {
        TranscriptConsequence exon = entry;
        exon.terms = only(ConsequenceTerm::NonCodingTranscriptExon);
        if (place.exonSpliceRegion) {
            exon.terms.append(ConsequenceTerm::SpliceRegion);
        }
        finish(exon);
        out.append(std::move(exon));
    };
    if (!map.isCoding()) {
        nonCodingExon();
        return;
    }
    const qint64 cdsStart = transcript.codingStart;
    const qint64 cdsLast = cdsStart + transcript.codingLength - 1;
    if (cdna < cdsStart || cdna > cdsLast) {
        const bool fivePrime = cdna < cdsStart;
        if (fivePrime && gainsStart(transcript, cdna, altBase)) {
            TranscriptConsequence gain = entry;
            gain.terms = only(ConsequenceTerm::FivePrimeUtrPrematureStartCodonGain);
            finish(gain);
            out.append(std::move(gain));
        }
        if (!transcript.coding) {
            nonCodingExon();
        } else if (place.exonSpliceRegion) {
            // A splice region in an untranslated exon is an entry of its own.
            TranscriptConsequence region = entry;
            region.terms = only(ConsequenceTerm::SpliceRegion);
            finish(region);
            out.append(std::move(region));
        }
        entry.terms = only(fivePrime ? ConsequenceTerm::FivePrimeUtr : ConsequenceTerm::ThreePrimeUtr);
        entry.distance = transcript.utrDistance(position, fivePrime);
        finish(entry);
        out.append(std::move(entry));
        return;
    }
    if (!transcript.coding) {
        nonCodingExon();
        return;
    }
    const qint64 cdsOffset = cdna - cdsStart;
    entry.cdnaPosition = cdna + 1;
    entry.cdnaLength = map.cdnaLength();
    entry.cdsPosition = cdsOffset + 1;
    entry.cdsLength = transcript.codingLength;
    entry.proteinLength = transcript.proteinLength;
    if (place.exonSpliceRegion) {
        entry.terms.append(ConsequenceTerm::SpliceRegion);
    }
    const QByteArray& cds = transcript.cds;
    const qint64 codonStart = cdsOffset / 3 * 3;
    const qint64 codonNumber = codonStart / 3 + 1;
    entry.proteinPosition = codonNumber;
    const QByteArray refCodon = cds.mid(codonStart, 3);
    QByteArray altCodon = refCodon;
    altCodon[cdsOffset - codonStart] = altBase;
    // A codon cut short by the coding sequence's end codes for an unknown
    // amino acid, the same before and after: a synonymous change, as the
    // annotators name it.
    const bool whole = refCodon.size() == 3;
    const char refAa = whole ? code->translate(refCodon) : '?';
    const char altAa = whole ? code->translate(altCodon) : '?';
    const QString number = QString::number(codonNumber);
    const QString refName = HgvsNames::aminoAcid(refAa);
    const QString altName = HgvsNames::aminoAcid(altAa);
    ConsequenceTerm term = ConsequenceTerm::Missense;
    QString protein = refName + number + altName;
    if (codonNumber == 1 && code->isStart(refCodon)) {
        term = !code->isStart(altCodon) ? ConsequenceTerm::StartLost
               : refAa == altAa        ? ConsequenceTerm::StartRetained
                                       : ConsequenceTerm::InitiatorCodon;
        protein = term == ConsequenceTerm::StartRetained ? refName + number + altName : refName + number + QLatin1Char('?');
    } else if (refAa == '*') {
        term = altAa == '*' ? ConsequenceTerm::StopRetained : ConsequenceTerm::StopLost;
        protein = altAa == '*' ? refName + number + altName : refName + number + altName + QStringLiteral("ext*?");
    } else if (altAa == '*') {
        term = ConsequenceTerm::StopGained;
        protein = refName + number + QLatin1Char('*');
    } else if (refAa == altAa) {
        term = ConsequenceTerm::Synonymous;
    }
    // HGVS writes an amino acid that stays as "=" (p.Gly12=, p.Ter107=);
    // SnpEff repeats it (p.Gly12Gly). A codon cut short keeps the repeat:
    // its amino acid is not known to stay.
    if (refAa == altAa && whole) {
        protein = refName + number + QLatin1Char('=');
    }
    entry.terms.append(term);
    entry.hgvsP = QStringLiteral("p.") + protein;
    entry.codonChange = codonChange(refCodon.toLower(), altCodon.toLower());
    entry.aminoAcidChange = refAa == altAa ? QString(QLatin1Char(refAa))
                                           : QString(QLatin1Char(refAa)) + QLatin1Char('/') + QLatin1Char(altAa);
    finish(entry);
    out.append(std::move(entry));
}

bool ConsequenceAnnotator::State::nameGene(quint32 number, QString& name, QString& id, GixOpStatus& os) {
    const GeneInfo* gene = index.gene(number, os);
    if (gene == nullptr) {
        return false;
    }
    name = gene->geneName.isEmpty() ? gene->name : gene->geneName;
    id = gene->accession.isEmpty() ? gene->name : gene->accession;
    return true;
}

namespace {

// "n.150G>T", "n.150_151insAG", "n.950_952delTATinsACA": a change named on
// the sequence itself.
QString genomicName(const Change& change) {
    const QString start = QString::number(change.start);
    const QString range = change.ref.size() > 1 ? start + QLatin1Char('_') + QString::number(change.last()) : start;
    if (change.ref.size() == 1 && change.alt.size() == 1) {
        return QStringLiteral("n.") + start + bases(change.ref, change.alt);
    }
    if (change.isInsertion()) {
        return QStringLiteral("n.%1_%2ins").arg(change.start - 1).arg(change.start) + QString::fromLatin1(change.alt);
    }
    if (change.isDeletion()) {
        return QStringLiteral("n.") + range + QStringLiteral("del") + QString::fromLatin1(change.ref);
    }
    return QStringLiteral("n.") + range + QStringLiteral("del") + QString::fromLatin1(change.ref) + QStringLiteral("ins") +
           QString::fromLatin1(change.alt);
}

} // namespace

TranscriptConsequence ConsequenceAnnotator::State::intergenic(const Change& change, GixOpStatus& os) {
    const qint64 position = change.start;
    TranscriptConsequence entry;
    entry.terms = only(ConsequenceTerm::Intergenic);
    entry.impact = ConsequenceTerms::impact(ConsequenceTerm::Intergenic);
    entry.featureType = QStringLiteral("intergenic_region");
    entry.hgvsC = genomicName(change);
    // The nearest gene ending before the variant and the nearest starting
    // after it; the chromosome's ends where there is none, as ANN names them.
    QStringList names{QStringLiteral("CHR_START")};
    QStringList ids{QStringLiteral("CHR_START")};
    const auto before = std::lower_bound(byEnd.cbegin(), byEnd.cend(), position, [this](quint32 number, qint64 value) {
        return index.geneRegion(number).endPos() <= value;
    });
    if (before != byEnd.cbegin() && !nameGene(*(before - 1), names[0], ids[0], os)) {
        return entry;
    }
    names.append(QStringLiteral("CHR_END"));
    ids.append(QStringLiteral("CHR_END"));
    const auto after = std::upper_bound(byStart.cbegin(), byStart.cend(), position, [this](qint64 value, quint32 number) {
        return value < index.geneRegion(number).start;
    });
    if (after != byStart.cend() && !nameGene(*after, names[1], ids[1], os)) {
        return entry;
    }
    entry.geneName = names.join(QLatin1Char('-'));
    entry.geneId = ids.join(QLatin1Char('-'));
    entry.featureId = entry.geneId;
    return entry;
}

void ConsequenceAnnotator::State::annotateAllele(qint64 position, const QByteArray& ref, const QByteArray& alt,
                                                 int alleleIndex, VariantConsequences& out, GixOpStatus& os) {
    const qsizetype first = out.size();
    bool inTranscript = false;
    const Change change = normalised(position, ref, alt);
    const bool snv = change.ref.size() == 1 && change.alt.size() == 1;
    Bases around;
    if (!snv) {
        // Enough to move the change along a repeat and to see the bases an
        // insertion may duplicate.
        const qint64 margin = kMaxShift + change.alt.size() + 1;
        around.from = std::max<qint64>(1, change.start - margin);
        around.bases = genome.basesAt(sequenceId, around.from - 1, change.last() + margin - around.from + 1, os).toUpper();
        if (os.isCanceledOrFailed()) {
            return;
        }
    }
    const GixRegion window(position - kUpDownstreamDistance, qint64(ref.size()) + 2 * kUpDownstreamDistance);
    const std::vector<quint32>& near = transcriptsNear(window, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    // Mostly one entry a transcript, and an entry is large to move.
    out.reserve(out.size() + qsizetype(near.size()) + 1);
    for (const quint32 number : near) {
        const Transcript* held = transcript(number, os);
        if (held == nullptr) {
            return;
        }
        const GeneInfo& info = *held->info;
        TranscriptConsequence base;
        base.alleleIndex = alleleIndex;
        base.allele = alt;
        // A gene of the gene format has no gene key: its name (GN) names
        // it, its note being a description. Transcripts of databases made
        // before the gene key was kept can not be told from those and fall
        // back to their own id too; a new database names their genes.
        base.geneName = info.geneName.isEmpty() ? info.name : info.geneName;
        base.geneId = info.accession;
        base.featureType = QStringLiteral("transcript");
        base.featureId = info.name;
        base.biotype = info.type;
        base.messages = held->warnings;
        const GixRegion& span = info.region;
        inTranscript = inTranscript || (change.first() < span.endPos() && change.last() >= span.start);
        if (snv) {
            annotateSnv(*held, change.start, change.ref.at(0), change.alt.at(0), base, out);
        } else {
            annotateChange(*held, change, around, base, out);
        }
    }
    // Outside every transcript but between two of one gene the variant is
    // intragenic; outside every gene intergenic, whatever lies up- or
    // downstream of it. A gene spans its transcripts (those near enough to
    // be seen here).
    bool inGene = false;
    if (!inTranscript) {
        QHash<QString, std::pair<qint64, qint64>> genes;
        QHash<QString, QString> names;
        for (const quint32 number : near) {
            const GeneInfo& info = *transcripts[number]->info;
            if (info.accession.isEmpty()) {
                continue;
            }
            auto span = genes.find(info.accession);
            if (span == genes.end()) {
                span = genes.insert(info.accession, {info.region.start, lastBase(info.region)});
                names.insert(info.accession, info.geneName.isEmpty() ? info.name : info.geneName);
            }
            span->first = std::min(span->first, info.region.start);
            span->second = std::max(span->second, lastBase(info.region));
        }
        for (auto gene = genes.cbegin(); gene != genes.cend(); ++gene) {
            if (gene->first > change.first() || gene->second < change.last()) {
                continue;
            }
            inGene = true;
            TranscriptConsequence entry;
            entry.alleleIndex = alleleIndex;
            entry.allele = alt;
            entry.terms = only(ConsequenceTerm::Intragenic);
            entry.impact = ConsequenceTerms::impact(ConsequenceTerm::Intragenic);
            entry.geneName = names.value(gene.key());
            entry.geneId = gene.key();
            entry.featureType = QStringLiteral("gene_variant");
            entry.featureId = gene.key();
            entry.hgvsC = genomicName(change);
            out.append(std::move(entry));
        }
    }
    if (!inTranscript && !inGene) {
        TranscriptConsequence entry = intergenic(change, os);
        entry.alleleIndex = alleleIndex;
        entry.allele = alt;
        out.append(std::move(entry));
    }
    std::stable_sort(out.begin() + first, out.end(), [](const TranscriptConsequence& a, const TranscriptConsequence& b) {
        return ConsequenceTerms::severityRank(a.terms.first()) < ConsequenceTerms::severityRank(b.terms.first());
    });
}

ConsequenceAnnotator::ConsequenceAnnotator(GixDbi* genomeDbi) : state(std::make_unique<State>(genomeDbi)) {
}

ConsequenceAnnotator::~ConsequenceAnnotator() = default;

VariantConsequences ConsequenceAnnotator::annotate(const GixDataId& sequenceId, qint64 position, const QByteArray& ref,
                                                   const QList<QByteArray>& alts, GixOpStatus& os) {
    VariantConsequences consequences;
    if (os.isCanceledOrFailed()) {
        return consequences;
    }
    if (!state->loaded || sequenceId != state->sequenceId) {
        state->load(sequenceId, os);
        if (os.isCanceledOrFailed()) {
            return consequences;
        }
    }
    const QByteArray reference = ref.toUpper();
    for (int i = 0; i < alts.size(); i++) {
        const QByteArray alt = alts.at(i).toUpper();
        if (!isSequenceAllele(alt) || !isSequenceAllele(reference) || alt == reference) {
            continue;
        }
        state->annotateAllele(position, reference, alt, i, consequences, os);
        if (os.isCanceledOrFailed()) {
            return VariantConsequences();
        }
    }
    return consequences;
}

} // namespace Gix
