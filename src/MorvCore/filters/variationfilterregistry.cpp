/*
 * Keeps the variation filters in a map sorted by id, which owns them through raw pointers, and
 * answers lookups from id to filter and from filter to id. Filling it with the built-in filters
 * goes through the registry in the application context, so that registry has to be in place before
 * registerBuiltInFilters() runs. Display names come from a fixed table instead of the map, so a
 * name can be had for an id that nothing is registered under.
 */
#include "MorvCore/filters/variationfilterregistry.h"

#include <utility>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/simplevariationfilter.h"

namespace Gix {

VariationFilterRegistry::VariationFilterRegistry(QObject* parent)
    : QObject(parent) {
}

VariationFilterRegistry::~VariationFilterRegistry() {
    // The map stores plain pointers and would not free them itself. A pointer got from getFilter()
    // or getFilters() is dangling after this.
    qDeleteAll(filters);
}

std::unique_ptr<VariationFilter> VariationFilterRegistry::registerFilter(const QString& id,
                                                                         std::unique_ptr<VariationFilter> filter) {
    // A null filter comes back as null too, so a null result means that the caller has nothing
    // left to own, not that the id is registered.
    if (filter == nullptr || filters.contains(id)) {
        return filter;
    }
    // The check above keeps insert() from replacing an entry, which would leak the filter stored
    // there before.
    filters.insert(id, filter.release());
    return nullptr;
}

VariationFilter* VariationFilterRegistry::getFilter(const QString& id) const {
    return filters.value(id, nullptr);
}

QStringList VariationFilterRegistry::getFilterIds() const {
    return filters.keys();
}

QList<VariationFilter*> VariationFilterRegistry::getFilters() const {
    return filters.values();
}

QString VariationFilterRegistry::idOf(const VariationFilter* filter) const {
    for (auto registered = filters.cbegin(); registered != filters.cend(); ++registered) {
        // Compares addresses only, so the filter passed in is never dereferenced.
        if (registered.value() == filter) {
            return registered.key();
        }
    }
    return QString();
}

QString VariationFilterRegistry::displayName(const QString& id) {
    const std::pair<const char*, const char*> names[] = {{kAllVariantsId, kAllVariantsName},
                                                         {kRegionFilterId, kRegionFilterName},
                                                         {kGeneFilterId, kGeneFilterName},
                                                         {kConsequenceFilterId, kConsequenceFilterName}};
    for (const auto& [filterId, name] : names) {
        if (id == QLatin1String(filterId)) {
            return tr(name);
        }
    }
    return id;
}

// A name already taken keeps its filter; the one made here is dropped.
void VariationFilterRegistry::registerBuiltInFilters() {
    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    RECOVERY_CHECK(registry != nullptr, QStringLiteral("VariationFilter registry is NULL"), );
    registry->registerFilter(QLatin1String(kAllVariantsId), std::make_unique<AllVariantsFilter>());
    registry->registerFilter(QLatin1String(kRegionFilterId), std::make_unique<SimpleVariationFilter>());
    registry->registerFilter(QLatin1String(kGeneFilterId), std::make_unique<GeneFilter>());
    registry->registerFilter(QLatin1String(kConsequenceFilterId), std::make_unique<ConsequenceFilter>());
}

} // namespace Gix
