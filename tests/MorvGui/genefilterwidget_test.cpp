/*
 * Builds the widget with one location preselected, picks another in its combo box and follows that
 * choice through getParameters() into a real GeneFilter. Using the filter itself shows that both
 * sides agree on the parameter key and on the text of the value.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>

#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvGui/genefilterwidget.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

QStringList itemTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); i++) {
        texts.append(combo->itemText(i));
    }
    return texts;
}

TEST(GeneFilterWidgetTest, ListsTheSevenLocationsAndHandsBackTheChosenOne) {
    GeneFilterWidget widget(QStringLiteral("Untranslated region (UTR)"));
    auto* locations = widget.findChild<QComboBox*>(QStringLiteral("locationCombo"));
    ASSERT_NE(nullptr, locations);
    EXPECT_EQ((QStringList{QStringLiteral("Any"), QStringLiteral("Gene"), QStringLiteral("Exon"),
                           QStringLiteral("Coding region (CDS)"), QStringLiteral("Untranslated region (UTR)"),
                           QStringLiteral("Intron"), QStringLiteral("Intergenic")}),
              itemTexts(locations));
    // The constructor's text selects the matching entry, which is the fifth and so has index 4.
    EXPECT_EQ(4, locations->currentIndex());

    // Changed after construction, so the value read below can only come from the current
    // selection, not from the constructor argument.
    locations->setCurrentIndex(6);
    GixOpStatusImpl os;
    EXPECT_TRUE(widget.validate(os));
    const QVariantMap parameters = widget.getParameters();
    EXPECT_EQ(QStringLiteral("Intergenic"), parameters.value(QLatin1String(GeneFilter::kLocationParameter)).toString());
    GeneFilter filter;
    filter.setParameters(parameters);
    EXPECT_EQ(QStringLiteral("Intergenic"), filter.getLocation());
}

} // namespace
} // namespace Gix
