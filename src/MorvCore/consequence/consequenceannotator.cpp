#include "MorvCore/consequence/consequenceannotator.h"

#include <QHash>

#include <algorithm>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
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
constexpr int kCachedBlocks = 4;
// The splice site: the intron's first and last two bases. The splice
// region: 1 to 3 exon bases and 3 to 8 intron bases from a splice site.
constexpr qint64 kSpliceSiteBases = 2;
constexpr qint64 kSpliceRegionExonBases = 3;
constexpr qint64 kSpliceRegionIntronFirst = 3;
constexpr qint64 kSpliceRegionIntronLast = 8;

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
    // On the transcript's strand, upper case.
    QByteArray cds;
    // The exons' bases before the coding sequence, on the strand.
    QByteArray fivePrimeUtr;
    QStringList warnings;
    qint64 proteinLength = 0;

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

struct ConsequenceAnnotator::State {
    GixDbi* dbi = nullptr;
    GenomeBlockReader genome;
    GixDataId sequenceId;
    bool loaded = false;
    const GeneticCode* code = &GeneticCode::standard();
    ChromosomeGeneIndex index;
    std::vector<std::unique_ptr<Transcript>> transcripts;
    // Gene numbers by the start and by the last base of their span, for the
    // neighbours of an intergenic variant.
    std::vector<quint32> byStart;
    std::vector<quint32> byEnd;

    explicit State(GixDbi* genomeDbi)
        : dbi(genomeDbi), genome(genomeDbi->getSequenceDbi(), kCachedBlocks) {}

    void load(const GixDataId& id, GixOpStatus& os);
    Transcript* transcript(quint32 number, GixOpStatus& os);
    void readCodingSequence(Transcript& transcript, GixOpStatus& os);

    void annotateAllele(qint64 position, const QByteArray& ref, const QByteArray& alt, int alleleIndex,
                        VariantConsequences& out, GixOpStatus& os);
    bool gainsStart(const Transcript& transcript, qint64 cdna, char alt);
    void annotateSnv(const Transcript& transcript, qint64 position, char ref, char alt,
                     TranscriptConsequence base, VariantConsequences& out);
    // The name and id of gene `number`, as an intergenic variant's neighbour.
    bool nameGene(quint32 number, QString& name, QString& id, GixOpStatus& os);
    TranscriptConsequence intergenic(qint64 position, const QByteArray& ref, const QByteArray& alt, GixOpStatus& os);
};

void ConsequenceAnnotator::State::load(const GixDataId& id, GixOpStatus& os) {
    sequenceId = id;
    loaded = false;
    transcripts.clear();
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

// The warnings as the annotators give them: one per transcript, the first
// that holds of several stops, a length that is no multiple of three, no
// start codon and no stop codon.
void ConsequenceAnnotator::State::readCodingSequence(Transcript& transcript, GixOpStatus& os) {
    if (!transcript.map.isCoding()) {
        return;
    }
    const bool forward = transcript.map.strand() != GixStrand::Complementary;
    for (const GeneInfo::CodingSegment& segment : transcript.info->codingSegments) {
        const QByteArray bases = genome.basesAt(sequenceId, segment.region.start - 1, segment.region.length, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        transcript.cds += forward ? bases : HgvsNames::reverseComplement(bases);
    }
    transcript.cds = transcript.cds.toUpper();
    const qint64 utrLength = transcript.map.cdsStartInCdna();
    for (const TranscriptMap::Exon& exon : transcript.map.exons()) {
        const qint64 taken = std::min(exon.region.length, utrLength - exon.cdnaStart);
        if (taken <= 0) {
            break;
        }
        const qint64 start = forward ? exon.region.start : exon.region.endPos() - taken;
        const QByteArray bases = genome.basesAt(sequenceId, start - 1, taken, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        transcript.fivePrimeUtr += forward ? bases : HgvsNames::reverseComplement(bases);
    }
    transcript.fivePrimeUtr = transcript.fivePrimeUtr.toUpper();
    const QByteArray& cds = transcript.cds;
    const qint64 phase = transcript.map.leadingPhase();
    const qint64 codons = (qint64(cds.size()) - phase) / 3;
    transcript.proteinLength = std::max<qint64>(0, codons - 1);
    int stops = 0;
    for (qint64 codon = 0; codon < codons; codon++) {
        if (code->translate(cds.constData() + phase + 3 * codon) == '*') {
            stops++;
        }
    }
    const bool lastIsStop = codons > 0 && code->translate(cds.constData() + phase + 3 * (codons - 1)) == '*';
    if (stops > 1) {
        transcript.warnings.append(QStringLiteral("WARNING_TRANSCRIPT_MULTIPLE_STOP_CODONS"));
    } else if ((cds.size() - phase) % 3 != 0) {
        transcript.warnings.append(QStringLiteral("WARNING_TRANSCRIPT_INCOMPLETE"));
    } else if (codons == 0 || !code->isStart(cds.mid(phase, 3))) {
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

void sortTerms(QList<ConsequenceTerm>& terms) {
    std::sort(terms.begin(), terms.end());
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
}

void finish(TranscriptConsequence& entry) {
    sortTerms(entry.terms);
    entry.impact = ConsequenceTerms::impact(entry.terms.first());
}

} // namespace

// Whether, with the base `alt` at cDNA offset `cdna` of the 5' UTR, a codon
// over it that lies wholly in the UTR may start translation. Whether it could
// before does not matter: so the annotators judge.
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
    QByteArray refBase(1, ref);
    QByteArray altBase(1, alt);
    if (!forward) {
        refBase = HgvsNames::reverseComplement(refBase);
        altBase = HgvsNames::reverseComplement(altBase);
    }
    const QString prefix = HgvsNames::prefix(map);
    const GixRegion& span = info.region;
    if (position < span.start || position >= span.endPos()) {
        const bool before = position < span.start;
        const qint64 distance = before ? span.start - position : position - lastBase(span);
        if (distance > kUpDownstreamDistance) {
            return;
        }
        const bool upstream = before == forward;
        TranscriptConsequence entry = base;
        entry.terms = {upstream ? ConsequenceTerm::Upstream : ConsequenceTerm::Downstream};
        entry.distance = distance;
        const qint64 offset = upstream ? -distance : map.cdnaLength() - 1 + distance;
        entry.hgvsC = prefix + HgvsNames::coordinate(map, offset) + bases(refBase, altBase);
        finish(entry);
        out.append(entry);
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
        entry.terms = {ConsequenceTerm::Intron};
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
        QString anchor;
        if (place.fromIntronStart <= place.fromIntronEnd) {
            const TranscriptMap::Exon& exon = exons[size_t(place.exon)];
            anchor = HgvsNames::intronCoordinate(
                HgvsNames::coordinate(map, exon.cdnaStart + exon.region.length - 1), place.fromIntronStart);
        } else {
            anchor = HgvsNames::intronCoordinate(HgvsNames::coordinate(map, exons[size_t(place.exon + 1)].cdnaStart),
                                                 -place.fromIntronEnd);
        }
        entry.hgvsC = prefix + anchor + bases(refBase, altBase);
        finish(entry);
        out.append(entry);
        return;
    }
    entry.rank = place.exon + 1;
    entry.rankCount = exonCount;
    const qint64 cdna = map.cdnaOffset(position);
    entry.hgvsC = prefix + HgvsNames::coordinate(map, cdna) + bases(refBase, altBase);
    if (!map.isCoding()) {
        entry.terms = {ConsequenceTerm::NonCodingTranscriptExon};
        if (place.exonSpliceRegion) {
            entry.terms.append(ConsequenceTerm::SpliceRegion);
        }
        finish(entry);
        out.append(entry);
        return;
    }
    const qint64 cdsStart = map.cdsStartInCdna();
    const qint64 cdsLast = cdsStart + map.cdsLength() - 1;
    if (cdna < cdsStart || cdna > cdsLast) {
        // A splice region in an untranslated exon is an entry of its own.
        if (place.exonSpliceRegion) {
            TranscriptConsequence region = entry;
            region.terms = {ConsequenceTerm::SpliceRegion};
            finish(region);
            out.append(region);
        }
        const bool fivePrime = cdna < cdsStart;
        if (fivePrime && gainsStart(transcript, cdna, altBase.at(0))) {
            TranscriptConsequence gain = entry;
            gain.terms = {ConsequenceTerm::FivePrimeUtrPrematureStartCodonGain};
            finish(gain);
            out.append(gain);
        }
        entry.terms = {fivePrime ? ConsequenceTerm::FivePrimeUtr : ConsequenceTerm::ThreePrimeUtr};
        entry.distance = fivePrime ? cdsStart - cdna : cdna - cdsLast;
        finish(entry);
        out.append(entry);
        return;
    }
    const qint64 cdsOffset = cdna - cdsStart;
    const qint64 phase = map.leadingPhase();
    entry.cdnaPosition = cdna + 1;
    entry.cdnaLength = map.cdnaLength();
    entry.cdsPosition = cdsOffset + 1;
    entry.cdsLength = map.cdsLength();
    entry.proteinLength = transcript.proteinLength;
    if (place.exonSpliceRegion) {
        entry.terms.append(ConsequenceTerm::SpliceRegion);
    }
    const QByteArray& cds = transcript.cds;
    const qint64 codonStart = cdsOffset < phase ? -1 : phase + (cdsOffset - phase) / 3 * 3;
    if (codonStart < 0) {
        entry.terms.append(ConsequenceTerm::CodingSequence);
        finish(entry);
        out.append(entry);
        return;
    }
    const qint64 codonNumber = (codonStart - phase) / 3 + 1;
    entry.proteinPosition = codonNumber;
    const QByteArray refCodon = cds.mid(codonStart, 3);
    QByteArray altCodon = refCodon;
    altCodon[cdsOffset - codonStart] = altBase.at(0);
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
    entry.terms.append(term);
    entry.hgvsP = QStringLiteral("p.") + protein;
    entry.codonChange = codonChange(refCodon.toLower(), altCodon.toLower());
    entry.aminoAcidChange = refAa == altAa ? QString(QLatin1Char(refAa))
                                           : QString(QLatin1Char(refAa)) + QLatin1Char('/') + QLatin1Char(altAa);
    finish(entry);
    out.append(entry);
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

TranscriptConsequence ConsequenceAnnotator::State::intergenic(qint64 position, const QByteArray& ref,
                                                              const QByteArray& alt, GixOpStatus& os) {
    TranscriptConsequence entry;
    entry.terms = {ConsequenceTerm::Intergenic};
    entry.impact = ConsequenceTerms::impact(ConsequenceTerm::Intergenic);
    entry.featureType = QStringLiteral("intergenic_region");
    entry.hgvsC = QStringLiteral("n.%1").arg(position) + bases(ref, alt);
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
    const GixRegion window(position - kUpDownstreamDistance, qint64(ref.size()) + 2 * kUpDownstreamDistance);
    for (const quint32 number : index.genesOverlapping(window)) {
        const Transcript* held = transcript(number, os);
        if (held == nullptr) {
            return;
        }
        const GeneInfo& info = *held->info;
        TranscriptConsequence base;
        base.alleleIndex = alleleIndex;
        base.allele = alt;
        base.geneName = info.geneName.isEmpty() ? info.note : info.geneName;
        base.geneId = info.accession;
        base.featureType = QStringLiteral("transcript");
        base.featureId = info.name;
        base.biotype = info.type;
        base.messages = held->warnings;
        const GixRegion& span = info.region;
        inTranscript = inTranscript || (position < span.endPos() && position + ref.size() > span.start);
        if (ref.size() == 1 && alt.size() == 1) {
            annotateSnv(*held, position, ref.at(0), alt.at(0), base, out);
        }
    }
    // Outside every transcript the variant is intergenic, whatever lies
    // up- or downstream of it.
    if (!inTranscript) {
        TranscriptConsequence entry = intergenic(position, ref, alt, os);
        entry.alleleIndex = alleleIndex;
        entry.allele = alt;
        out.append(entry);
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
