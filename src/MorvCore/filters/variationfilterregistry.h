#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Gix {

class VariationFilter;

// The variation filters by id, in the order QString sorts the ids; owns
// them. An id is a stable word ("all", "region", "gene", "consequence"),
// the same in every language, so that code and the command line name a
// filter by it; what the user sees is its display name. Start-up fills the registry before any
// session is attached; used on the GUI thread only.
class VariationFilterRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAllVariantsId = "all";
    static constexpr const char* kRegionFilterId = "region";
    static constexpr const char* kGeneFilterId = "gene";
    static constexpr const char* kConsequenceFilterId = "consequence";
    // Display names of the built-in filters, before translation.
    static constexpr const char* kAllVariantsName = QT_TR_NOOP("All");
    static constexpr const char* kRegionFilterName = QT_TR_NOOP("Region filter");
    static constexpr const char* kGeneFilterName = QT_TR_NOOP("Gene filter");
    static constexpr const char* kConsequenceFilterName = QT_TR_NOOP("Consequence filter");

    explicit VariationFilterRegistry(QObject* parent = nullptr);
    ~VariationFilterRegistry() override;

    // Takes the filter and returns null; when the id is taken the registry
    // keeps its first filter and hands `filter` back to the caller.
    std::unique_ptr<VariationFilter> registerFilter(const QString& id, std::unique_ptr<VariationFilter> filter);
    // Null when no filter has that id.
    VariationFilter* getFilter(const QString& id) const;
    QStringList getFilterIds() const;
    // In the order of getFilterIds().
    QList<VariationFilter*> getFilters() const;
    // The id `filter` is registered under; empty for a filter it does not
    // hold.
    QString idOf(const VariationFilter* filter) const;

    // The name shown for the filter registered under `id`, translated:
    // "All", "Region filter", "Gene filter", "Consequence filter"; the id
    // itself for another filter.
    static QString displayName(const QString& id);

    // Registers, into the registry of the application context, the
    // all-variants filter under "all", the region filter under "region",
    // the gene filter under "gene" and the consequence filter under
    // "consequence". Without a registry in the context a recovery check
    // fails and nothing is registered.
    static void registerBuiltInFilters();

private:
    QMap<QString, VariationFilter*> filters;
};

} // namespace Gix
