/*
 * Filters live in a sorted map from display name to plain pointer. Ownership enters through
 * registerFilter() as a unique_ptr and ends in the destructor, while the getters hand out borrowed
 * pointers that die with the registry. The built-in set takes the same path into the registry that
 * the application context holds.
 */
#include "MorvCore/filters/variationfilterregistry.h"

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/simplevariationfilter.h"

namespace Gix {

VariationFilterRegistry::VariationFilterRegistry(QObject* parent)
    : QObject(parent) {
}

VariationFilterRegistry::~VariationFilterRegistry() {
    qDeleteAll(filters);
}

std::unique_ptr<VariationFilter> VariationFilterRegistry::registerFilter(const QString& displayName,
                                                                         std::unique_ptr<VariationFilter> filter) {
    // A null filter returns null too, so a null result alone does not prove that something was
    // stored.
    if (filter == nullptr || filters.contains(displayName)) {
        return filter;
    }
    // Only reached for a free name: insert() on a taken key would overwrite the plain pointer and
    // leak its filter.
    filters.insert(displayName, filter.release());
    return nullptr;
}

VariationFilter* VariationFilterRegistry::getFilter(const QString& displayName) const {
    return filters.value(displayName, nullptr);
}

QStringList VariationFilterRegistry::getFilterNames() const {
    return filters.keys();
}

QList<VariationFilter*> VariationFilterRegistry::getFilters() const {
    return filters.values();
}

// A name already taken keeps its filter; the one made here is dropped.
void VariationFilterRegistry::registerBuiltInFilters() {
    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    RECOVERY_CHECK(registry != nullptr, QStringLiteral("VariationFilter registry is NULL"), );
    // The key is the text as translated at this call; getFilter() needs that same text, not the
    // constant.
    registry->registerFilter(tr(kAllVariantsName), std::make_unique<AllVariantsFilter>());
    registry->registerFilter(tr(kRegionFilterName), std::make_unique<SimpleVariationFilter>());
    registry->registerFilter(tr(kGeneFilterName), std::make_unique<GeneFilter>());
}

} // namespace Gix
