/*
 * Checks that VariantSearch turns a typed text into the rows of a VariantView, whether the text is
 * a position, a public id or a gene. The fixture imports small VCF files into a session, opens
 * views of it in table order or sorted, and compares the rows found with what rows() shows for the
 * same view. Indexes are a separate step: buildIndexes() adds them to the tracks of a view, and a
 * search must give the same answer before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/view/variantsearch.h"
#include "support/qtprinters.h"
#include "viewtest.h"

namespace Gix {
namespace {

using Kind = VariantSearchResult::Kind;

class VariantSearchTest : public ViewTest {
protected:
    // Two files, chr1 out of position order, ids repeated across them.
    void loadSearchFixture() {
        load({vcf({{QStringLiteral("chr1"), 601, QStringLiteral("rs601")},
                   {QStringLiteral("chr1"), 150, QStringLiteral("dup")},
                   {QStringLiteral("chr1"), 300, QStringLiteral("rs300")},
                   {QStringLiteral("chr1"), 600, QStringLiteral("rs600")},
                   {QStringLiteral("chr1"), 150, QStringLiteral("rs150")},
                   {QStringLiteral("chr1"), 5, QStringLiteral("rs5")}}),
              vcf({{QStringLiteral("chr2"), 150, QStringLiteral("dup")},
                   {QStringLiteral("chr2"), 20, QStringLiteral("rs20")}})});
    }

    // The rows found as rows() shows them, sorted; the rows must ascend.
    static QStringList found(const VariantSearchResult& result, const QStringList& shown) {
        // Row numbers depend on the view's order, so they are turned into texts and sorted, which
        // lets one expected list serve each order. The strict comparison also rules out a row
        // listed twice, and a row past the end would show as an empty text.
        QStringList texts;
        for (qsizetype i = 1; i < result.rows.size(); i++) {
            EXPECT_LT(result.rows.at(i - 1), result.rows.at(i));
        }
        for (const qint64 row : result.rows) {
            texts.append(shown.value(row));
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(VariantSearchTest, FindsPositionsIdsAndGenesInTheViewsOrderWithAndWithoutIndexes) {
    loadSearchFixture();
    struct Case {
        QString text;
        Kind kind;
        QStringList found;
    };
    // Spaces around the text, the case of a chromosome name and commas in a number do not matter:
    // " CHR1:1,51 " asks for 151 on chr1 and leads to 300. The case of an id does matter, so "RS5"
    // misses rs5. GENEB takes in both its ends, 300 and 600, but not 601.
    const std::vector<Case> cases = {
        {"dup", Kind::PublicId, {"chr1:150 dup", "chr2:150 dup"}},
        {"150", Kind::Position, {"chr1:150 dup", "chr1:150 rs150", "chr2:150 dup"}},
        // The first position at or after the one asked for.
        {"chr2:21", Kind::Position, {"chr2:150 dup"}},
        {" CHR1:1,51 ", Kind::Position, {"chr1:300 rs300"}},
        // "1" stands for chr1, as an import matches it.
        {"1:600", Kind::Position, {"chr1:600 rs600"}},
        {"chr1:602", Kind::NotFound, {}},
        // chr3 is no chromosome of the view: no position, nor an id.
        {"chr3:5", Kind::NotFound, {}},
        {"RS5", Kind::NotFound, {}},
        {"GENEB", Kind::Gene, {"chr1:300 rs300", "chr1:600 rs600"}},
        // By its note, before any name.
        {"forward gene A", Kind::Gene, {"chr1:150 dup", "chr1:150 rs150", "chr1:300 rs300"}},
        {"GENED", Kind::Gene, {}},
        {"", Kind::NotFound, {}},
    };
    // The pass without indexes has to come first, as nothing here takes them away again.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            GixOpStatusImpl os;
            VariantSearch::buildIndexes(*open(), os);
            ASSERT_EQ(QString(), os.getError());
        }
        for (const std::optional<GixVariantSortKey> key :
             {std::optional<GixVariantSortKey>(), std::optional(GixVariantSortKey::StartPos)}) {
            // Descending gives the sorted view other row numbers than the table, but "chr2:21"
            // must still lead to chr2:150 and not to the row that comes next in the view.
            const std::unique_ptr<VariantView> view = open(key, true);
            const QStringList shown = rows(*view);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text.toStdString() + (key.has_value() ? " sorted" : "") + (indexed ? " indexed" : ""));
                GixOpStatusImpl os;
                const VariantSearchResult result = VariantSearch::search(*view, c.text, os);
                EXPECT_EQ(QString(), os.getError());
                EXPECT_EQ(c.kind, result.kind);
                EXPECT_EQ(c.found, found(result, shown));
                EXPECT_FALSE(result.truncated);
            }
        }
    }
}

TEST_F(VariantSearchTest, GeneTellsItsChromosomeAndSpanWithOrWithoutSnpsInIt) {
    loadSearchFixture();
    const std::unique_ptr<VariantView> view = open();
    GixOpStatusImpl os;
    const VariantSearchResult gene = VariantSearch::search(*view, QStringLiteral("GENEB"), os);
    EXPECT_EQ(QStringLiteral("GENEB"), gene.geneName);
    EXPECT_EQ(QStringLiteral("chr1"), gene.chromosome);
    EXPECT_EQ(300, gene.firstPosition);
    EXPECT_EQ(600, gene.lastPosition);
    // A gene on a chromosome without SNPs in the view is still told.
    const VariantSearchResult other = VariantSearch::search(*view, QStringLiteral("GENED"), os);
    // The SNPs on chr2, at 20 and 150, lie outside GENED. A known gene without rows is still
    // Kind::Gene, not NotFound.
    EXPECT_EQ(Kind::Gene, other.kind);
    EXPECT_EQ(QStringLiteral("chr2"), other.chromosome);
    EXPECT_EQ(QList<qint64>(), other.rows);
    EXPECT_EQ(QString(), os.getError());
}

// The view lists the SNP files one after the other: a gene's rows come from
// each file's track on its chromosome.
TEST_F(VariantSearchTest, GeneFindsItsSnpsInEveryFile) {
    // chr1 is the second track of the first file and the first of the other. GENEB spans 300 to
    // 600, so 310, 599 and 320 belong to it and 700 does not; in table order these are rows 1, 2
    // and 3.
    load({vcf({{QStringLiteral("chr2"), 50, QStringLiteral("x2a")},
               {QStringLiteral("chr1"), 599, QStringLiteral("x1b")},
               {QStringLiteral("chr1"), 310, QStringLiteral("x1a")}}),
          vcf({{QStringLiteral("chr1"), 320, QStringLiteral("y1a")},
               {QStringLiteral("chr2"), 10, QStringLiteral("y2a")},
               {QStringLiteral("chr1"), 700, QStringLiteral("y1b")}})});
    for (const std::optional<GixVariantSortKey> key :
         {std::optional<GixVariantSortKey>(), std::optional(GixVariantSortKey::StartPos)}) {
        const std::unique_ptr<VariantView> view = open(key);
        GixOpStatusImpl os;
        const VariantSearchResult gene = VariantSearch::search(*view, QStringLiteral("GENEB"), os);
        EXPECT_EQ(QString(), os.getError());
        EXPECT_EQ((QStringList{"chr1:310 x1a", "chr1:320 y1a", "chr1:599 x1b"}), found(gene, rows(*view)));
    }
}

TEST_F(VariantSearchTest, IndexesAreBuiltForTheViewsTracksUnlessCanceled) {
    loadSearchFixture();
    const std::unique_ptr<VariantView> view = open();
    GixOpStatusImpl os;
    EXPECT_TRUE(VariantSearch::needsIndexes(*view, os));
    // A status of its own keeps the cancellation out of `os`, which the later calls need
    // uncanceled.
    GixOpStatusImpl canceled;
    canceled.setCanceled(true);
    VariantSearch::buildIndexes(*view, canceled);
    EXPECT_TRUE(VariantSearch::needsIndexes(*view, os));
    VariantSearch::buildIndexes(*view, os);
    EXPECT_FALSE(VariantSearch::needsIndexes(*view, os));
    // Asks the store track by track, so that the answer does not rest on needsIndexes() alone.
    GixVariantDbi* variants = view->sessionDbi()->getVariantDbi();
    for (const VariantView::Track& track : view->tracks()) {
        EXPECT_TRUE(variants->hasSearchIndexes(track.track.id, os));
    }
    EXPECT_EQ(QString(), os.getError());
}

} // namespace
} // namespace Gix
