/*
 * Passes variants by position range and, when a chromosome is set, by whether the scope's sequence
 * is that chromosome. The chromosome answer is cached twice: for the current scope, and as a
 * resolved sequence for the genome, so consecutive scopes of one genome resolve the name once. A
 * new scope clears the first cache, a new chromosome both.
 */
#include "MorvCore/filters/simplevariationfilter.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "MorvFormat/chromosomenameresolver.h"

namespace Gix {

SimpleVariationFilter::SimpleVariationFilter(QObject* parent)
    : VariationFilter(parent) {
}

bool SimpleVariationFilter::checkVariant(const GixVariant& variant, GixOpStatus& os) {
    // With no chromosome set the genome is not touched, so the range works without a scope.
    if (!chromosome.isEmpty() && !scopeIsOnChromosome(os)) {
        return false;
    }
    if (variant.endPos != 0) {
        // For the range 100 to 200, a variant from 150 to 200 passes and one from 150 to 201 does
        // not.
        return startPos <= variant.startPos && variant.endPos <= endPos;
    }
    return startPos <= variant.startPos && variant.startPos <= endPos;
}

// A failed read is not remembered, so that each later variant of the scope
// stops at the failed status rather than at a stale answer.
bool SimpleVariationFilter::scopeIsOnChromosome(GixOpStatus& os) {
    if (onChromosome.has_value()) {
        return *onChromosome;
    }
    if (os.isCanceledOrFailed()) {
        return false;
    }
    GixDbi* genome = featureDbi == nullptr ? nullptr : featureDbi->getRootDbi();
    GixSequenceDbi* sequenceDbi = genome == nullptr ? nullptr : genome->getSequenceDbi();
    if (sequenceDbi == nullptr || sequenceId.isEmpty()) {
        // Remembered as an answer, not an error: the scope's later variants fail without another
        // look.
        onChromosome = false;
        return false;
    }
    // The name as an import matches it: "1" is chr1, "MT" chrM.
    if (resolvedGenome != genome) {
        const ChromosomeNameResolver resolver(genome, os);
        // Leaves before either cache is written, so a later call with a good status resolves the
        // name again.
        if (os.isCanceledOrFailed()) {
            return false;
        }
        resolvedSequence = resolver.find(chromosome).id;
        resolvedGenome = genome;
    }
    onChromosome = !resolvedSequence.isEmpty() && resolvedSequence == sequenceId;
    return *onChromosome;
}

QString SimpleVariationFilter::getFilterName() const {
    return QLatin1String(kFilterName);
}

VariationFilterWidget* SimpleVariationFilter::createParametersWidget() {
    return VariationFilterWidget::create(getFilterName(), getParameters());
}

void SimpleVariationFilter::setParameters(const QVariantMap& parameters) {
    const QString startKey = QLatin1String(kStartPosParameter);
    const QString endKey = QLatin1String(kEndPosParameter);
    const QString chromosomeKey = QLatin1String(kChromosomeParameter);
    if (parameters.contains(startKey)) {
        startPos = parameters.value(startKey).toLongLong();
    }
    if (parameters.contains(endKey)) {
        endPos = parameters.value(endKey).toLongLong();
    }
    if (parameters.contains(chromosomeKey)) {
        chromosome = parameters.value(chromosomeKey).toString();
        onChromosome.reset();
        // A null here marks `resolvedSequence` as stale: a null genome returns before the
        // comparison, so the next lookup resolves the new name.
        resolvedGenome = nullptr;
    }
}

QVariantMap SimpleVariationFilter::getParameters() const {
    return {{QLatin1String(kStartPosParameter), startPos},
            {QLatin1String(kEndPosParameter), endPos},
            {QLatin1String(kChromosomeParameter), chromosome}};
}

void SimpleVariationFilter::setGenomeScope(GixFeatureDbi* newFeatureDbi, const GixDataId& newSequenceId) {
    featureDbi = newFeatureDbi;
    sequenceId = newSequenceId;
    onChromosome.reset();
}

std::unique_ptr<VariationFilter> SimpleVariationFilter::clone() const {
    auto copy = std::make_unique<SimpleVariationFilter>();
    copy->setParameters(getParameters());
    return copy;
}

} // namespace Gix
