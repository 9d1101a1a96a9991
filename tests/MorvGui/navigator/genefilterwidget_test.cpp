/*
 * Checks the combo box that picks a gene location: it shows readable, translatable labels but
 * takes and returns fixed words. Each test opens the widget with a word, looks at the label
 * selected for it and reads the word back from the parameters, once with the default labels and
 * once with a translated one.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStringList>

#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvGui/navigator/genefilterwidget.h"
#include "support/qtprinters.h"
#include "support/scopedtranslator.h"

namespace Gix {
namespace {

QStringList itemTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); i++) {
        texts.append(combo->itemText(i));
    }
    return texts;
}

// Labels are shown, words handed back: the parameters a session stores are
// the same whatever the language.
TEST(GeneFilterWidgetTest, ListsTheSevenLocationsAndHandsBackTheChosenOnesWord) {
    GeneFilterWidget widget(QStringLiteral("utr"));
    auto* locations = widget.findChild<QComboBox*>(QStringLiteral("locationCombo"));
    ASSERT_NE(nullptr, locations);
    EXPECT_EQ((QStringList{QStringLiteral("Any"), QStringLiteral("Gene"), QStringLiteral("Exon"),
                           QStringLiteral("Coding region (CDS)"), QStringLiteral("Untranslated region (UTR)"),
                           QStringLiteral("Intron"), QStringLiteral("Intergenic")}),
              itemTexts(locations));
    // Counting from 0, "utr" selects the fifth entry, "Untranslated region (UTR)".
    EXPECT_EQ(4, locations->currentIndex());

    // Index 6 is the last entry, "Intergenic".
    locations->setCurrentIndex(6);
    GixOpStatusImpl os;
    EXPECT_TRUE(widget.validate(os));
    const QVariantMap parameters = widget.getParameters();
    EXPECT_EQ(QStringLiteral("intergenic"), parameters.value(QLatin1String(GeneFilter::kLocationParameter)).toString());
    GeneFilter filter;
    // The filter must understand the word just as the widget hands it out.
    filter.setParameters(parameters);
    EXPECT_EQ(QStringLiteral("intergenic"), filter.getLocation());
}

TEST(GeneFilterWidgetTest, TranslatedLabelsHandBackTheSameWords) {
    // Installed before the widget is built, so that its labels are already looked up in
    // translation, and kept until the end of the test. Only the label "Intron" changes; the word
    // "intron" passed in and read back does not.
    const ScopedTranslator spanish({{"Gix::GeneFilter", "Intron", QStringLiteral("Intrón")}});
    GeneFilterWidget widget(QStringLiteral("intron"));
    auto* locations = widget.findChild<QComboBox*>(QStringLiteral("locationCombo"));
    ASSERT_NE(nullptr, locations);
    EXPECT_EQ(QStringLiteral("Intrón"), locations->currentText());
    EXPECT_EQ(QStringLiteral("intron"),
              widget.getParameters().value(QLatin1String(GeneFilter::kLocationParameter)).toString());
}

} // namespace
} // namespace Gix
