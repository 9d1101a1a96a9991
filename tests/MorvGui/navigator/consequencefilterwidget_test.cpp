/*
 * Checks a tree of consequence terms grouped by impact: how the initial words become check marks,
 * how marks spread between an impact and its terms, and how they turn back into filter parameters.
 * A fully checked impact is reported by its own word and its terms are left out, while a partly
 * checked one is reported term by term. The helpers find rows and read the two parameters, so a
 * test can change a mark and compare both at once.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QTreeWidget>

#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/consequence/consequenceterm.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvGui/navigator/consequencefilterwidget.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Finds an impact by the word stored in the item's data, not by the text shown. Returns null for
// an unknown word.
QTreeWidgetItem* group(QTreeWidget* tree, const QString& impact) {
    for (int index = 0; index < tree->topLevelItemCount(); index++) {
        if (tree->topLevelItem(index)->data(0, Qt::UserRole).toString() == impact) {
            return tree->topLevelItem(index);
        }
    }
    return nullptr;
}

// Searches the displayed text of the first column at every depth, because terms sit below their
// impacts. Yields null when nothing matches.
QTreeWidgetItem* term(QTreeWidget* tree, const QString& word) {
    const QList<QTreeWidgetItem*> found = tree->findItems(word, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The terms are one comma-separated string; a parameter that is absent reads as an empty one.
QString terms(ConsequenceFilterWidget& widget) {
    return widget.getParameters().value(QLatin1String(ConsequenceFilter::kTermsParameter)).toString();
}

QString impacts(ConsequenceFilterWidget& widget) {
    return widget.getParameters().value(QLatin1String(ConsequenceFilter::kImpactsParameter)).toString();
}

// Every term under its impact, most severe first; an impact checked whole
// is kept as the impact, terms checked alone as themselves.
TEST(ConsequenceFilterWidgetTest, ListsTheTermsUnderTheirImpactsAndHandsBackImpactsOrTerms) {
    // "inframe_deletion" stands for its conservative and disruptive forms, so three MODERATE terms
    // end up checked from two words.
    ConsequenceFilterWidget widget({QStringLiteral("missense_variant"), QStringLiteral("inframe_deletion")},
                                   {QStringLiteral("HIGH")});
    auto* tree = widget.findChild<QTreeWidget*>(QStringLiteral("termTree"));
    ASSERT_NE(nullptr, tree);
    ASSERT_EQ(4, tree->topLevelItemCount());
    int listed = 0;
    for (const Impact impact : Impacts::all()) {
        // The numeric value of the impact is used as the row, so the enum has to count from 0 in
        // the order of the tree.
        QTreeWidgetItem* item = tree->topLevelItem(int(impact));
        EXPECT_EQ(Impacts::word(impact), item->data(0, Qt::UserRole).toString());
        for (int child = 0; child < item->childCount(); child++) {
            const std::optional<ConsequenceTerm> listedTerm =
                ConsequenceTerms::fromWord(item->child(child)->data(0, Qt::UserRole).toString());
            // Stops here on an unknown word, as the next line dereferences the optional.
            ASSERT_TRUE(listedTerm.has_value());
            EXPECT_EQ(impact, ConsequenceTerms::impact(*listedTerm));
        }
        listed += item->childCount();
    }
    // Together with the impact check in the loop, the matching total shows that no term was left
    // out of the tree.
    EXPECT_EQ(ConsequenceTerms::all().size(), listed);
    EXPECT_EQ(Qt::Checked, group(tree, QStringLiteral("HIGH"))->checkState(0));
    EXPECT_EQ(Qt::Checked, term(tree, QStringLiteral("stop_gained"))->checkState(0));
    EXPECT_EQ(Qt::PartiallyChecked, group(tree, QStringLiteral("MODERATE"))->checkState(0));
    EXPECT_EQ(Qt::Checked, term(tree, QStringLiteral("conservative_inframe_deletion"))->checkState(0));
    EXPECT_EQ(Qt::Checked, term(tree, QStringLiteral("disruptive_inframe_deletion"))->checkState(0));
    EXPECT_EQ(Qt::Unchecked, term(tree, QStringLiteral("disruptive_inframe_insertion"))->checkState(0));
    // The HIGH terms are missing here although they are checked, since the impact word already
    // covers them.
    EXPECT_EQ(QStringLiteral("missense_variant,disruptive_inframe_deletion,conservative_inframe_deletion"),
              terms(widget));
    EXPECT_EQ(QStringLiteral("HIGH"), impacts(widget));

    // One term off leaves the others of its impact as terms.
    term(tree, QStringLiteral("splice_donor_variant"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Qt::PartiallyChecked, group(tree, QStringLiteral("HIGH"))->checkState(0));
    // With one HIGH term off, the impact can no longer stand for the group, so the six remaining
    // terms are listed by name, ahead of "missense".
    EXPECT_EQ(QString(), impacts(widget));
    EXPECT_TRUE(terms(widget).startsWith(QStringLiteral("exon_loss_variant,frameshift_variant,stop_gained,"
                                                        "stop_lost,start_lost,splice_acceptor_variant,missense")));
    // Checking an impact checks its terms.
    group(tree, QStringLiteral("LOW"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Qt::Checked, term(tree, QStringLiteral("synonymous_variant"))->checkState(0));
    EXPECT_EQ(QStringLiteral("LOW"), impacts(widget));

    // Feeds the parameters to the real filter, which shows that both sides agree on keys and
    // format.
    ConsequenceFilter filter;
    filter.setParameters(widget.getParameters());
    EXPECT_EQ(QStringList{"LOW"}, filter.getImpacts());
    GixOpStatusImpl os;
    EXPECT_TRUE(widget.validate(os));
}

TEST(ConsequenceFilterWidgetTest, NothingCheckedIsRefused) {
    // MODIFIER is the only thing checked, so clearing it leaves the whole tree empty.
    ConsequenceFilterWidget widget({}, {QStringLiteral("MODIFIER")});
    auto* tree = widget.findChild<QTreeWidget*>(QStringLiteral("termTree"));
    ASSERT_NE(nullptr, tree);
    group(tree, QStringLiteral("MODIFIER"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Qt::Unchecked, term(tree, QStringLiteral("intron_variant"))->checkState(0));
    GixOpStatusImpl os;
    // The refusal comes back twice: as the return value and as a message in the status object.
    EXPECT_FALSE(widget.validate(os));
    EXPECT_EQ(QStringLiteral("Check at least one consequence or impact to keep"), os.getError());
}

} // namespace
} // namespace Gix
