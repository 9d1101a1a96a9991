/*
 * Exercises how variation filters are registered, looked up, named for display and refused when
 * their name is taken. Built-in registration is static and finds its target through the
 * application context, so two tests install a local registry there, register, and set the context
 * back to null before checking results. The last test depends on the context holding no registry.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedtranslator.h"

namespace Gix {
namespace {

// Ids are words of their own; the display names are for the eyes.
TEST(VariationFilterRegistryTest, BuiltInFiltersAreListedById) {
    VariationFilterRegistry registry;
    AppContextImpl::getApplicationContext()->setVariationFilterRegistry(&registry);
    VariationFilterRegistry::registerBuiltInFilters();
    // Cleared before the first expectation, so the context does not keep the address of a local
    // that is about to go out of scope.
    AppContextImpl::getApplicationContext()->setVariationFilterRegistry(nullptr);

    const QStringList ids = {QStringLiteral("all"), QStringLiteral("consequence"), QStringLiteral("gene"),
                             QStringLiteral("region")};
    EXPECT_EQ(ids, registry.getFilterIds());
    QStringList displayNames;
    for (const QString& id : ids) {
        displayNames.append(VariationFilterRegistry::displayName(id));
        // Round trip by pointer: the filter found under an id must lead back to that same id.
        EXPECT_EQ(id, registry.idOf(registry.getFilter(id)));
    }
    EXPECT_EQ((QStringList{QStringLiteral("All"), QStringLiteral("Consequence filter"), QStringLiteral("Gene filter"),
                           QStringLiteral("Region filter")}),
              displayNames);
    // A filter's own name is a third string, separate from id and display name: "region" is shown
    // as "Region filter" but stores "SIMPLE_FILTER".
    QStringList storedNames;
    for (const VariationFilter* filter : registry.getFilters()) {
        storedNames.append(filter->getFilterName());
    }
    EXPECT_EQ((QStringList{QStringLiteral("Default"), QStringLiteral("CONSEQUENCE_FILTER"), QStringLiteral("GENE_FILTER"),
                           QStringLiteral("SIMPLE_FILTER")}),
              storedNames);
    EXPECT_NE(nullptr, qobject_cast<GeneFilter*>(registry.getFilter(QStringLiteral("gene"))));
    // Lookup takes ids only, so a display name finds nothing.
    EXPECT_EQ(nullptr, registry.getFilter(QStringLiteral("Gene filter")));
    EXPECT_EQ(QString(), registry.idOf(nullptr));
}

TEST(VariationFilterRegistryTest, DisplayNamesAreTranslatedAndIdsAreNot) {
    // Only one string gets a translation, and the translator must outlive the displayName calls
    // below.
    const ScopedTranslator spanish(
        {{"Gix::VariationFilterRegistry", "Region filter", QStringLiteral("Filtro de región")}});
    VariationFilterRegistry registry;
    AppContextImpl::getApplicationContext()->setVariationFilterRegistry(&registry);
    VariationFilterRegistry::registerBuiltInFilters();
    AppContextImpl::getApplicationContext()->setVariationFilterRegistry(nullptr);
    EXPECT_EQ((QStringList{QStringLiteral("all"), QStringLiteral("consequence"), QStringLiteral("gene"),
                           QStringLiteral("region")}),
              registry.getFilterIds());
    EXPECT_EQ(QStringLiteral("Filtro de región"), VariationFilterRegistry::displayName(QStringLiteral("region")));
    // With no translation loaded for it, "all" falls back to the English text, while the unknown
    // id "other" comes back unchanged.
    EXPECT_EQ(QStringLiteral("All"), VariationFilterRegistry::displayName(QStringLiteral("all")));
    EXPECT_EQ(QStringLiteral("other"), VariationFilterRegistry::displayName(QStringLiteral("other")));
}

TEST(VariationFilterRegistryTest, TakenNameKeepsTheFirstFilterAndHandsTheSecondBack) {
    VariationFilterRegistry registry;
    auto first = std::make_unique<AllVariantsFilter>();
    // The raw address is taken before the move, which leaves the unique_ptr null.
    VariationFilter* kept = first.get();
    // A null result means the registry accepted the filter.
    EXPECT_EQ(nullptr, registry.registerFilter(QStringLiteral("All"), std::move(first)));
    auto second = std::make_unique<SimpleVariationFilter>();
    VariationFilter* rejected = second.get();
    // On a clash the caller gets ownership back, so the rejected filter is still alive when its
    // address is compared.
    std::unique_ptr<VariationFilter> returned = registry.registerFilter(QStringLiteral("All"), std::move(second));
    EXPECT_EQ(rejected, returned.get());
    EXPECT_EQ(kept, registry.getFilter(QStringLiteral("All")));
    EXPECT_EQ(QStringList{QStringLiteral("All")}, registry.getFilterIds());
}

TEST(VariationFilterRegistryTest, RegistrationWithoutARegistryIsARecoveryCheck) {
    LogRecorder log;
    VariationFilterRegistry::registerBuiltInFilters();
    // Fatal on a mismatch, because first() must not run on an empty list.
    ASSERT_EQ(1, log.recoveryChecks().size());
    EXPECT_TRUE(log.recoveryChecks().first().contains(QStringLiteral("VariationFilter registry is NULL")));
}

} // namespace
} // namespace Gix
