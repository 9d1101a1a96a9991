#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Gix {

// How much a consequence may change the gene's product, as the VCF
// annotation field (ANN) grades it. Ordered most severe first.
enum class Impact { High, Moderate, Low, Modifier };

// The Sequence Ontology terms a variant's consequence for one transcript is
// named by, as the ANN field writes them. Ordered most severe first: that
// order ranks a variant's terms, its transcripts and the navigator's sort.
enum class ConsequenceTerm {
    ExonLoss,
    Frameshift,
    StopGained,
    StopLost,
    StartLost,
    SpliceAcceptor,
    SpliceDonor,
    Missense,
    DisruptiveInframeInsertion,
    ConservativeInframeInsertion,
    DisruptiveInframeDeletion,
    ConservativeInframeDeletion,
    InitiatorCodon,
    SpliceRegion,
    StartRetained,
    StopRetained,
    Synonymous,
    CodingSequence,
    FivePrimeUtrPrematureStartCodonGain,
    FivePrimeUtr,
    ThreePrimeUtr,
    NonCodingTranscriptExon,
    Intron,
    NonCodingTranscript,
    Upstream,
    Downstream,
    Intragenic,
    Intergenic,
};

// The terms' words and impacts. The words are what the ANN field, the
// consequence filter's stored parameters and `morv variants --filter
// consequence:WORD` use, whatever the language the program shows.
namespace ConsequenceTerms {

// Every term, most severe first.
QList<ConsequenceTerm> all();
// "missense_variant", "splice_region_variant", "intergenic_variant".
QString word(ConsequenceTerm term);
// The term `text` is the word of, case and all; nullopt for any other.
std::optional<ConsequenceTerm> fromWord(const QString& text);
// The terms a filter word stands for: a term's own word, or a parent term
// of several ("inframe_insertion": the conservative and the disruptive
// one; "inframe_deletion" likewise). Empty for an unknown word.
QList<ConsequenceTerm> matchingWord(const QString& text);
Impact impact(ConsequenceTerm term);
// 0 for the most severe term, rising; for sorting.
int severityRank(ConsequenceTerm term);
// "missense_variant&splice_region_variant": ANN's form of several terms.
QString joined(const QList<ConsequenceTerm>& terms);

} // namespace ConsequenceTerms

namespace Impacts {

// High first.
QList<Impact> all();
// "HIGH", "MODERATE", "LOW", "MODIFIER".
QString word(Impact impact);
std::optional<Impact> fromWord(const QString& text);

} // namespace Impacts

} // namespace Gix
