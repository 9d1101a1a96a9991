/*
 * Passes a variant when a consequence found for it hits one of two bit masks, one for terms and
 * one for impacts. Setting the parameters turns the words into masks and keeps the words too, for
 * reading back and for cloning. The genome scope says which database and sequence to annotate
 * against, so it has to be set before a check that has anything to match. The annotator is built
 * by the first check that needs it and shared by later ones until the genome changes.
 */
#include "MorvCore/filters/consequencefilter.h"

#include <QVariant>

#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/consequence/consequenceterm.h"
#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

namespace {

// The words that stand for several terms (ConsequenceTerms::matchingWord).
constexpr const char* kParentWords[] = {"inframe_insertion", "inframe_deletion"};

// Term values must lie in 0 to 63 for the shift to be defined; a term of value 3 gives 8.
quint64 termBit(ConsequenceTerm term) {
    return quint64(1) << int(term);
}

quint32 impactBit(Impact impact) {
    return quint32(1) << int(impact);
}

// The first occurrence keeps its place: "b,a,b" becomes "b,a".
QStringList deduplicated(const QStringList& words) {
    QStringList kept;
    for (const QString& word : words) {
        if (!kept.contains(word)) {
            kept.append(word);
        }
    }
    return kept;
}

} // namespace

// Going through setParameters fills the words and the masks together, so they agree from the
// start.
ConsequenceFilter::ConsequenceFilter(QObject* parent) : VariationFilter(parent) {
    // What changes the protein: a first look worth having.
    setParameters({{QLatin1String(kTermsParameter), QString()},
                   {QLatin1String(kImpactsParameter), QStringLiteral("HIGH,MODERATE")}});
}

// Defined here because the header only declares ConsequenceAnnotator, and the unique_ptr needs the
// complete type to delete it.
ConsequenceFilter::~ConsequenceFilter() = default;

bool ConsequenceFilter::checkVariant(const GixVariant& variant, GixOpStatus& os) {
    // Nothing could match, so the answer comes before the genome is looked at or anything is
    // annotated.
    if (keptTerms == 0 && keptImpacts == 0) {
        return false;
    }
    RECOVERY_CHECK(genomeDbi != nullptr, QStringLiteral("Feature dbi is NULL"), false);
    if (os.isCanceledOrFailed() || sequenceId.isEmpty()) {
        return false;
    }
    if (annotator == nullptr) {
        annotator = std::make_unique<ConsequenceAnnotator>(genomeDbi);
    }
    // The observed alleles are comma-joined: "A,T" is annotated as the two alleles "A" and "T" in
    // one call.
    const VariantConsequences consequences =
        annotator->annotate(sequenceId, variant.startPos, variant.refData, variant.obsData.split(','), os);
    if (os.isCanceledOrFailed()) {
        return false;
    }
    // One hit in either mask is enough: with HIGH kept, an entry of that impact passes even if
    // none of its terms is kept.
    for (const TranscriptConsequence& consequence : consequences) {
        if ((keptImpacts & impactBit(consequence.impact)) != 0) {
            return true;
        }
        for (const ConsequenceTerm term : consequence.terms) {
            if ((keptTerms & termBit(term)) != 0) {
                return true;
            }
        }
    }
    return false;
}

QString ConsequenceFilter::getFilterName() const {
    return QLatin1String(kFilterName);
}

VariationFilterWidget* ConsequenceFilter::createParametersWidget() {
    return VariationFilterWidget::create(getFilterName(), getParameters());
}

void ConsequenceFilter::setParameters(const QVariantMap& parameters) {
    const QString termsKey = QLatin1String(kTermsParameter);
    // A key that is present replaces its list and mask whole, so an empty value clears both.
    if (parameters.contains(termsKey)) {
        termWords = deduplicated(wordsOf(parameters.value(termsKey)));
        keptTerms = 0;
        for (const QString& word : std::as_const(termWords)) {
            // One word can set several bits; a word that matches no term sets none but stays in
            // termWords.
            for (const ConsequenceTerm term : ConsequenceTerms::matchingWord(word)) {
                keptTerms |= termBit(term);
            }
        }
    }
    const QString impactsKey = QLatin1String(kImpactsParameter);
    if (parameters.contains(impactsKey)) {
        impactWords = deduplicated(wordsOf(parameters.value(impactsKey)));
        keptImpacts = 0;
        for (const QString& word : std::as_const(impactWords)) {
            if (const std::optional<Impact> impact = Impacts::fromWord(word)) {
                keptImpacts |= impactBit(*impact);
            }
        }
    }
}

QVariantMap ConsequenceFilter::getParameters() const {
    return {{QLatin1String(kTermsParameter), termWords.join(QLatin1Char(','))},
            {QLatin1String(kImpactsParameter), impactWords.join(QLatin1Char(','))}};
}

// The copy has the parameters only: it needs its own setGenomeScope before it can annotate.
std::unique_ptr<VariationFilter> ConsequenceFilter::clone() const {
    auto copy = std::make_unique<ConsequenceFilter>();
    copy->setParameters(getParameters());
    return copy;
}

// The annotator keeps the genes of the chromosome it served last: kept
// while the genome stays, dropped with it.
void ConsequenceFilter::setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& newSequenceId) {
    GixDbi* newGenome = featureDbi == nullptr ? nullptr : featureDbi->getRootDbi();
    // Must be compared before genomeDbi is overwritten. Moving to another sequence of the same
    // genome keeps the annotator, while clearing the scope drops it.
    if (newGenome != genomeDbi) {
        annotator.reset();
    }
    genomeDbi = newGenome;
    sequenceId = newSequenceId;
}

QStringList ConsequenceFilter::knownTermWords() {
    QStringList words;
    for (const ConsequenceTerm term : ConsequenceTerms::all()) {
        words.append(ConsequenceTerms::word(term));
    }
    for (const char* parent : kParentWords) {
        words.append(QLatin1String(parent));
    }
    return words;
}

QStringList ConsequenceFilter::unknownTerms(const QStringList& words) {
    QStringList unknown;
    for (const QString& word : words) {
        if (ConsequenceTerms::matchingWord(word).isEmpty()) {
            unknown.append(word);
        }
    }
    return unknown;
}

QStringList ConsequenceFilter::unknownImpacts(const QStringList& words) {
    QStringList unknown;
    for (const QString& word : words) {
        if (!Impacts::fromWord(word).has_value()) {
            unknown.append(word);
        }
    }
    return unknown;
}

QStringList ConsequenceFilter::wordsOf(const QVariant& value) {
    // Only a string is split at commas; the items of a list are taken whole. " HIGH, ,LOW" gives
    // "HIGH" and "LOW", the blank part falling out after trimming.
    const QStringList parts = value.typeId() == QMetaType::QStringList
                                  ? value.toStringList()
                                  : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList words;
    for (const QString& part : parts) {
        const QString word = part.trimmed();
        if (!word.isEmpty()) {
            words.append(word);
        }
    }
    return words;
}

} // namespace Gix
