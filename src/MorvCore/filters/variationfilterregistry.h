#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Gix {

class VariationFilter;

// The variation filters by display name, in the order QString sorts the
// names; owns them. Start-up fills it before any session is attached; used
// on the GUI thread only.
class VariationFilterRegistry : public QObject {
    Q_OBJECT
public:
    // Display names of the built-in filters, before translation.
    static constexpr const char* kAllVariantsName = "All";
    static constexpr const char* kRegionFilterName = "Region filter";
    static constexpr const char* kGeneFilterName = "Gene filter";

    explicit VariationFilterRegistry(QObject* parent = nullptr);
    ~VariationFilterRegistry() override;

    // Takes the filter and returns null; when the name is taken the registry
    // keeps its first filter and hands `filter` back to the caller.
    std::unique_ptr<VariationFilter> registerFilter(const QString& displayName,
                                                    std::unique_ptr<VariationFilter> filter);
    // Null when no filter has that name.
    VariationFilter* getFilter(const QString& displayName) const;
    QStringList getFilterNames() const;
    // In the order of getFilterNames().
    QList<VariationFilter*> getFilters() const;

    // Registers, into the registry of the application context, the
    // all-variants filter under "All", the region filter under "Region
    // filter" and the gene filter under "Gene filter" (names translated).
    // Without a registry in the context a recovery check fails and nothing
    // is registered.
    static void registerBuiltInFilters();

private:
    QMap<QString, VariationFilter*> filters;
};

} // namespace Gix
