/*
 * Judges a variant by looking up its start position in an index of gene places built on first use.
 * setParameters turns the location text into a Place, setGenomeScope supplies the store and the
 * sequence, and checkVariant brings both together. The index depends on the scope alone, so a new
 * location keeps it.
 */
#include "MorvCore/filters/genefilter.h"

#include <iterator>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/geneplaceindex.h"
#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

GeneFilter::GeneFilter(QObject* parent)
    : VariationFilter(parent), location(locationNames().first()) {
}

GeneFilter::~GeneFilter() = default;

QStringList GeneFilter::locationNames() {
    // setParameters picks the Place by position in this list, so an entry added or moved here
    // needs the same change in its array.
    return {tr("Any"), tr("Gene"), tr("Exon"), tr("Coding region (CDS)"), tr("Untranslated region (UTR)"),
            tr("Intron"), tr("Intergenic")};
}

// Only the start position is looked at, never the end position.
bool GeneFilter::checkVariant(const GixVariant& variant, GixOpStatus& os) {
    if (place == Place::Any) {
        return true;
    }
    RECOVERY_CHECK(featureDbi != nullptr, QStringLiteral("Feature dbi is NULL"), false);
    if (place == Place::Unknown || os.isCanceledOrFailed()) {
        return false;
    }
    // The index is filled in a local and kept only after a complete read. A partly read one would
    // go on answering for later variants as if genes were absent.
    if (index == nullptr) {
        auto loaded = std::make_unique<GenePlaceIndex>();
        loaded->load(featureDbi, sequenceId, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        index = std::move(loaded);
    }
    const GenePlaceIndex::Places places = index->placesAt(variant.startPos);
    switch (place) {
    case Place::Gene:
        return places.inGene;
    case Place::Intergenic:
        return !places.inGene;
    case Place::Exon:
        return places.inExon;
    case Place::CodingExon:
        return places.inCodingExon;
    case Place::UntranslatedExon:
        return places.inUntranslatedExon;
    case Place::Intron:
        return places.inIntron;
    case Place::Any:
    case Place::Unknown:
        break;
    }
    return false;
}

QString GeneFilter::getFilterName() const {
    return QLatin1String(kFilterName);
}

VariationFilterWidget* GeneFilter::createParametersWidget() {
    return VariationFilterWidget::create(getFilterName(), {{QLatin1String(kLocationParameter), location}});
}

void GeneFilter::setParameters(const QVariantMap& parameters) {
    const QString key = QLatin1String(kLocationParameter);
    if (!parameters.contains(key)) {
        return;
    }
    location = parameters.value(key).toString();
    const qsizetype index = locationNames().indexOf(location);
    const Place places[] = {Place::Any, Place::Gene, Place::Exon, Place::CodingExon, Place::UntranslatedExon,
                            Place::Intron, Place::Intergenic};
    // "Intron" is at 5 and gives places[5], Place::Intron; an unlisted text is at -1 and gives
    // Unknown. The local index hides the member of that name, which stays untouched.
    place = index < 0 || index >= qsizetype(std::size(places)) ? Place::Unknown : places[index];
}

QVariantMap GeneFilter::getParameters() const {
    return {{QLatin1String(kLocationParameter), location}};
}

void GeneFilter::setGenomeScope(GixFeatureDbi* newFeatureDbi, const GixDataId& newSequenceId) {
    featureDbi = newFeatureDbi;
    sequenceId = newSequenceId;
    index.reset();
}

} // namespace Gix
