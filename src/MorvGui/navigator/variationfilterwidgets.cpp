/*
 * Connects each built-in filter's name to a function that makes its parameter editor. Registration
 * itself creates no widget: a maker runs later, with the parameters it is given, and fills a new
 * editor from them. The keys come from the filter classes, so both sides agree on the names.
 */
#include "MorvGui/navigator/variationfilterwidgets.h"

#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvGui/navigator/allvariantswidget.h"
#include "MorvGui/navigator/consequencefilterwidget.h"
#include "MorvGui/navigator/genefilterwidget.h"
#include "MorvGui/navigator/simplevariationfilterwidget.h"

namespace Gix {

void registerVariationFilterWidgets() {
    // Ignores the parameters it is given, since the editor takes none.
    VariationFilterWidget::setMaker(QLatin1String(AllVariantsFilter::kFilterName),
                                    [](const QVariantMap&) -> VariationFilterWidget* {
                                        return new AllVariantsWidget();
                                    });
    VariationFilterWidget::setMaker(
        QLatin1String(SimpleVariationFilter::kFilterName), [](const QVariantMap& parameters) -> VariationFilterWidget* {
            // A missing or non-numeric position becomes 0 and a missing chromosome an empty
            // string. Start and end have the same type, so the compiler would not notice them
            // swapped. The chromosome names are asked for whenever an editor is made, not once at
            // registration.
            return new SimpleVariationFilterWidget(
                parameters.value(QLatin1String(SimpleVariationFilter::kStartPosParameter)).toLongLong(),
                parameters.value(QLatin1String(SimpleVariationFilter::kEndPosParameter)).toLongLong(),
                parameters.value(QLatin1String(SimpleVariationFilter::kChromosomeParameter)).toString(),
                SimpleVariationFilterWidget::sessionChromosomeNames());
        });
    VariationFilterWidget::setMaker(
        QLatin1String(GeneFilter::kFilterName), [](const QVariantMap& parameters) -> VariationFilterWidget* {
            return new GeneFilterWidget(parameters.value(QLatin1String(GeneFilter::kLocationParameter)).toString());
        });
    VariationFilterWidget::setMaker(
        QLatin1String(ConsequenceFilter::kFilterName), [](const QVariantMap& parameters) -> VariationFilterWidget* {
            // Terms go first, impacts second; both come from wordsOf(), so a swap would compile
            // unnoticed.
            return new ConsequenceFilterWidget(
                ConsequenceFilter::wordsOf(parameters.value(QLatin1String(ConsequenceFilter::kTermsParameter))),
                ConsequenceFilter::wordsOf(parameters.value(QLatin1String(ConsequenceFilter::kImpactsParameter))));
        });
}

} // namespace Gix
