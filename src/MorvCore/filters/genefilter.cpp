/*
 * Passes a variant by where its start position lies among the genes of one sequence. The parameter
 * text is resolved to a location when it is set, and the genome scope supplies the feature store
 * and sequence. The first check that needs gene places loads an index, which later checks share
 * until the scope is set again.
 */
#include "MorvCore/filters/genefilter.h"

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/genes/geneplaceindex.h"
#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

GeneFilter::GeneFilter(QObject* parent)
    : VariationFilter(parent), locationText(GeneLocations::word(GeneLocation::Any)) {
}

GeneFilter::~GeneFilter() = default;

// Only the start position is looked at, never the end position.
bool GeneFilter::checkVariant(const GixVariant& variant, GixOpStatus& os) {
    // Needs no genes, so it passes even without a genome scope.
    if (location == GeneLocation::Any) {
        return true;
    }
    RECOVERY_CHECK(featureDbi != nullptr, QStringLiteral("Feature dbi is NULL"), false);
    // Text that names no location matches nothing; the switch below relies on a value being
    // present.
    if (!location.has_value() || os.isCanceledOrFailed()) {
        return false;
    }
    if (index == nullptr) {
        // Loaded aside and kept only on success: after a failure the index stays null, so a later
        // check loads again instead of reading a partial one.
        auto loaded = std::make_unique<GenePlaceIndex>();
        loaded->load(featureDbi, sequenceId, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        index = std::move(loaded);
    }
    const GenePlaceIndex::Places places = index->placesAt(variant.startPos);
    switch (*location) {
    case GeneLocation::Gene:
        return places.inGene;
    // The exact opposite of Gene: a position passes one of the two and not the other.
    case GeneLocation::Intergenic:
        return !places.inGene;
    case GeneLocation::Exon:
        return places.inExon;
    case GeneLocation::Cds:
        return places.inCodingExon;
    case GeneLocation::Utr:
        return places.inUntranslatedExon;
    case GeneLocation::Intron:
        return places.inIntron;
    case GeneLocation::Any:
        break;
    }
    return false;
}

QString GeneFilter::getFilterName() const {
    return QLatin1String(kFilterName);
}

VariationFilterWidget* GeneFilter::createParametersWidget() {
    return VariationFilterWidget::create(getFilterName(), getParameters());
}

void GeneFilter::setParameters(const QVariantMap& parameters) {
    const QString key = QLatin1String(kLocationParameter);
    if (!parameters.contains(key)) {
        return;
    }
    const QString text = parameters.value(key).toString();
    location = GeneLocations::fromStored(text);
    // Recognised text is replaced by the location's current word; unrecognised text is kept so
    // that getParameters still returns it.
    locationText = location.has_value() ? GeneLocations::word(*location) : text;
}

QVariantMap GeneFilter::getParameters() const {
    return {{QLatin1String(kLocationParameter), locationText}};
}

QVariantMap GeneFilter::getFormerParameters() const {
    return {{QLatin1String(kLocationParameter),
             location.has_value() ? GeneLocations::formerLabel(*location) : locationText}};
}

void GeneFilter::setGenomeScope(GixFeatureDbi* newFeatureDbi, const GixDataId& newSequenceId) {
    featureDbi = newFeatureDbi;
    sequenceId = newSequenceId;
    // The index covers one sequence of one store, so each call drops it.
    index.reset();
}

// The scope is not copied; the clone needs its own.
std::unique_ptr<VariationFilter> GeneFilter::clone() const {
    auto copy = std::make_unique<GeneFilter>();
    copy->setParameters(getParameters());
    return copy;
}

} // namespace Gix
