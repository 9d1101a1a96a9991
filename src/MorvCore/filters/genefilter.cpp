#include "MorvCore/filters/genefilter.h"

#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/genelookup.h"
#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

GeneFilter::GeneFilter(QObject* parent)
    : VariationFilter(parent), location(locationNames().first()) {
}

GeneFilter::~GeneFilter() = default;

QStringList GeneFilter::locationNames() {
    return {tr("Any"), tr("Gene"), tr("Exon"), tr("Intron"), tr("Untranslated region (UTR)")};
}

// Only the start position is looked at, never the end position.
bool GeneFilter::checkVariant(const GixVariant& variant, GixOpStatus& os) {
    if (place == Place::Any) {
        return true;
    }
    RECOVERY_CHECK(lookup != nullptr, QStringLiteral("Feature dbi is NULL"), false);
    const GixRegion at(variant.startPos, 1);
    switch (place) {
    case Place::Gene:
        return lookup->hasGeneAt(at, os);
    case Place::OutsideGenes: {
        const bool inGene = lookup->hasGeneAt(at, os);
        return !os.isCanceledOrFailed() && !inGene;
    }
    case Place::Exon:
        return lookup->placesAt(variant.startPos, os).inExon;
    case Place::Intron:
        return lookup->placesAt(variant.startPos, os).inIntron;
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
    const Place places[] = {Place::Any, Place::Gene, Place::Exon, Place::Intron, Place::OutsideGenes};
    place = index < 0 ? Place::Unknown : places[index];
}

void GeneFilter::setGenomeScope(GixFeatureDbi* featureDbi, const GixDataId& sequenceId) {
    lookup = featureDbi == nullptr ? nullptr : std::make_unique<GeneLookup>(featureDbi, sequenceId);
}

} // namespace Gix
