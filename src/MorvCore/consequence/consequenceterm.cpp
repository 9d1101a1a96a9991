/*
 * Keeps one table row per consequence term, with its word and impact, and answers every term
 * lookup from it. Going from a term to its word or impact indexes the table by the enum value,
 * which a compile-time check keeps valid. Going from a word to a term uses a hash built from the
 * same rows on first use. Impact words have a small array of their own, searched in order. Apart
 * from that hash, which is not changed once built, nothing here holds state, so calls may come in
 * any order.
 */
#include "MorvCore/consequence/consequenceterm.h"

#include <QHash>

#include <iterator>

namespace Gix {

namespace {

struct TermRow {
    ConsequenceTerm term;
    const char* word;
    Impact impact;
};

// In the enum's order, so that a term's row is its value.
constexpr TermRow kTerms[] = {
    {ConsequenceTerm::ExonLoss, "exon_loss_variant", Impact::High},
    {ConsequenceTerm::Frameshift, "frameshift_variant", Impact::High},
    {ConsequenceTerm::StopGained, "stop_gained", Impact::High},
    {ConsequenceTerm::StopLost, "stop_lost", Impact::High},
    {ConsequenceTerm::StartLost, "start_lost", Impact::High},
    {ConsequenceTerm::SpliceAcceptor, "splice_acceptor_variant", Impact::High},
    {ConsequenceTerm::SpliceDonor, "splice_donor_variant", Impact::High},
    {ConsequenceTerm::Missense, "missense_variant", Impact::Moderate},
    {ConsequenceTerm::DisruptiveInframeInsertion, "disruptive_inframe_insertion", Impact::Moderate},
    {ConsequenceTerm::ConservativeInframeInsertion, "conservative_inframe_insertion", Impact::Moderate},
    {ConsequenceTerm::DisruptiveInframeDeletion, "disruptive_inframe_deletion", Impact::Moderate},
    {ConsequenceTerm::ConservativeInframeDeletion, "conservative_inframe_deletion", Impact::Moderate},
    {ConsequenceTerm::InitiatorCodon, "initiator_codon_variant", Impact::Low},
    {ConsequenceTerm::SpliceRegion, "splice_region_variant", Impact::Low},
    {ConsequenceTerm::StartRetained, "start_retained_variant", Impact::Low},
    {ConsequenceTerm::StopRetained, "stop_retained_variant", Impact::Low},
    {ConsequenceTerm::Synonymous, "synonymous_variant", Impact::Low},
    {ConsequenceTerm::CodingSequence, "coding_sequence_variant", Impact::Modifier},
    {ConsequenceTerm::FivePrimeUtrPrematureStartCodonGain, "5_prime_UTR_premature_start_codon_gain_variant",
     Impact::Low},
    {ConsequenceTerm::FivePrimeUtr, "5_prime_UTR_variant", Impact::Modifier},
    {ConsequenceTerm::ThreePrimeUtr, "3_prime_UTR_variant", Impact::Modifier},
    {ConsequenceTerm::NonCodingTranscriptExon, "non_coding_transcript_exon_variant", Impact::Modifier},
    {ConsequenceTerm::Intron, "intron_variant", Impact::Modifier},
    {ConsequenceTerm::NonCodingTranscript, "non_coding_transcript_variant", Impact::Modifier},
    {ConsequenceTerm::Upstream, "upstream_gene_variant", Impact::Modifier},
    {ConsequenceTerm::Downstream, "downstream_gene_variant", Impact::Modifier},
    {ConsequenceTerm::Intragenic, "intragenic_variant", Impact::Modifier},
    {ConsequenceTerm::Intergenic, "intergenic_variant", Impact::Modifier},
};

constexpr bool rowsInEnumOrder() {
    for (size_t i = 0; i < std::size(kTerms); i++) {
        if (int(kTerms[i].term) != int(i)) {
            return false;
        }
    }
    // The loop alone would pass a table cut short at its end, so the size is compared too. This
    // takes Intergenic as the last enumerator: a new term belongs before it, with its row at the
    // same place in kTerms.
    return std::size(kTerms) == size_t(ConsequenceTerm::Intergenic) + 1;
}
static_assert(rowsInEnumOrder(), "kTerms lists every term in the enum's order");

// Indexed by the value of Impact, so the words must stay in that enum's order.
constexpr const char* kImpactWords[] = {"HIGH", "MODERATE", "LOW", "MODIFIER"};

const TermRow& rowOf(ConsequenceTerm term) {
    return kTerms[int(term)];
}

const QHash<QString, ConsequenceTerm>& termsByWord() {
    // Built once, on the first call. Two rows with the same word would leave just the later term
    // findable, so words must be distinct.
    static const QHash<QString, ConsequenceTerm> byWord = [] {
        QHash<QString, ConsequenceTerm> words;
        for (const TermRow& row : kTerms) {
            words.insert(QString::fromLatin1(row.word), row.term);
        }
        return words;
    }();
    return byWord;
}

} // namespace

namespace ConsequenceTerms {

QList<ConsequenceTerm> all() {
    QList<ConsequenceTerm> terms;
    terms.reserve(qsizetype(std::size(kTerms)));
    for (const TermRow& row : kTerms) {
        terms.append(row.term);
    }
    return terms;
}

QString word(ConsequenceTerm term) {
    return QString::fromLatin1(rowOf(term).word);
}

std::optional<ConsequenceTerm> fromWord(const QString& text) {
    const auto found = termsByWord().constFind(text);
    if (found == termsByWord().constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// The two parent words have no row in kTerms, so fromWord() would reject them; they are expanded
// before the lookup. The conservative term comes first in these lists although the disruptive one
// is more severe, so the result is not in severity order.
QList<ConsequenceTerm> matchingWord(const QString& text) {
    if (text == QLatin1String("inframe_insertion")) {
        return {ConsequenceTerm::ConservativeInframeInsertion, ConsequenceTerm::DisruptiveInframeInsertion};
    }
    if (text == QLatin1String("inframe_deletion")) {
        return {ConsequenceTerm::ConservativeInframeDeletion, ConsequenceTerm::DisruptiveInframeDeletion};
    }
    const std::optional<ConsequenceTerm> term = fromWord(text);
    if (!term) {
        return {};
    }
    return {*term};
}

Impact impact(ConsequenceTerm term) {
    return rowOf(term).impact;
}

// The rank is the enum value, so Missense gives 7 and SpliceRegion 13. It does not strictly follow
// impact: CodingSequence (Modifier) ranks 17, ahead of FivePrimeUtrPrematureStartCodonGain (Low)
// at 18.
int severityRank(ConsequenceTerm term) {
    return int(term);
}

// Keeps the caller's order and any duplicates; sorting by severity has to happen before the call.
// An empty list gives an empty string.
QString joined(const QList<ConsequenceTerm>& terms) {
    QStringList words;
    words.reserve(terms.size());
    for (const ConsequenceTerm term : terms) {
        words.append(word(term));
    }
    return words.join(QLatin1Char('&'));
}

} // namespace ConsequenceTerms

namespace Impacts {

QList<Impact> all() {
    return {Impact::High, Impact::Moderate, Impact::Low, Impact::Modifier};
}

QString word(Impact impact) {
    return QString::fromLatin1(kImpactWords[int(impact)]);
}

// Compares with case, so "HIGH" is found and "high" gives nullopt.
std::optional<Impact> fromWord(const QString& text) {
    for (const Impact impact : all()) {
        if (text == word(impact)) {
            return impact;
        }
    }
    return std::nullopt;
}

} // namespace Impacts

} // namespace Gix
