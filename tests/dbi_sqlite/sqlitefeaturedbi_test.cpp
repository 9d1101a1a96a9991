/*
 * Exercises the SQLite-backed feature store against a temporary database: storing features with
 * keys and child features, querying them by region, sequence, parent and key, moving and removing
 * them, and refusing bad input. The fixture opens the database and hands out the feature
 * interface; its helpers store a feature or reduce a query's result to start positions, so an
 * expectation reads as a list of numbers. Where the public interface can't show what is left in a
 * table, rows are counted with plain SQL on the same connection. Errors gather in a status object
 * that keeps its first error, so calls expected to fail either come last or use a status of their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitequery.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// Both limits are held in 64 bits so that sums one step past them, such as kInt32Min - 1, are real
// values here and don't overflow in the test itself.
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();

// The fixture stores no sequences under these ids; features merely carry them as references. Two
// different ids are enough to show whether a query keeps sequences apart.
const GixDataId kChromosome1 = makeDataId(7, GixDataTypes::Sequence);
const GixDataId kChromosome2 = makeDataId(8, GixDataTypes::Sequence);

// gtest builds a new fixture object for each test, so a row count in a test refers to what that
// test itself stored.
class SQLiteFeatureDbiTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so the tests may use featureDbi
    // without checking it for null.
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        featureDbi = db.dbi().getFeatureDbi();
        ASSERT_NE(nullptr, featureDbi);
    }

    // Stores a feature on the direct strand and returns it with the id that createFeature wrote
    // into it, which later calls need for parents, keys and lookups. It reports into the shared
    // status, so it can't be used after an expected error has been left there. Tests that need the
    // other strand build the feature themselves.
    GixFeature create(qint64 start, qint64 length, const GixDataId& parent = GixDataId(),
                      const GixDataId& sequence = kChromosome1, const QList<GixFeatureKey>& keys = {}) {
        GixFeature feature;
        feature.sequenceId = sequence;
        feature.parentId = parent;
        feature.location = GixFeatureLocation(GixStrand::Direct, GixRegion(start, length));
        featureDbi->createFeature(feature, keys, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return feature;
    }

    // The start positions of the selected features, in the order returned.
    QList<qint64> starts(const GixFeatureQuery& query) {
        // The null check in the loop is needed because getFeatures returns null on failure and
        // EXPECT_NE lets the function go on. A failed query therefore gives an empty list plus a
        // test failure, not a crash.
        QList<qint64> result;
        std::unique_ptr<GixDbiIterator<GixFeature>> features = featureDbi->getFeatures(query, status);
        EXPECT_NE(nullptr, features) << status.getError().toStdString();
        while (features != nullptr && features->hasNext()) {
            result.append(features->next().location.region.start);
        }
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return result;
    }

    // The same, for results whose order the query leaves open.
    QList<qint64> sortedStarts(const GixFeatureQuery& query) {
        QList<qint64> result = starts(query);
        std::sort(result.begin(), result.end());
        return result;
    }

    // Sets the region and nothing else, so the query spans all sequences until the caller adds a
    // sequence id.
    static GixFeatureQuery regionQuery(qint64 start, qint64 length) {
        GixFeatureQuery query;
        query.intersectRegion = GixRegion(start, length);
        return query;
    }

    // Counts in a status of its own, so an error already held by the shared status doesn't stop
    // the count. The table name is joined into the text because SQL parameters can stand for
    // values but not for table names.
    qint64 rowCount(const QString& table) {
        GixOpStatusImpl countStatus;
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table, db.connection(), countStatus)
            .selectInt64();
    }

    TemporarySQLiteDbi db;
    // Obtained from the database object above and not deleted here; it is usable while db lives.
    GixFeatureDbi* featureDbi = nullptr;
    // Shared by the helpers and the test bodies. Once it holds an error, later calls given this
    // status do nothing, and the helpers' checks fail.
    GixOpStatusImpl status;
};

// Regions are half-open, so the query 100+50 covers 100 to 149. 140+20 begins inside it and 90+11
// reaches position 100, so both match. 150+10 begins just behind the region and 60+40 ends at 99,
// so both touch it without overlapping. 120+5 overlaps but lies on the other chromosome.
TEST_F(SQLiteFeatureDbiTest, RegionQueryReturnsExactlyTheOverlappingFeatures) {
    create(140, 20);
    create(90, 11);
    create(150, 10);
    create(60, 40);
    create(120, 5, GixDataId(), kChromosome2);

    EXPECT_EQ((QList<qint64>{90, 120, 140}), sortedStarts(regionQuery(100, 50)));
    GixFeatureQuery onChromosome1 = regionQuery(100, 50);
    onChromosome1.sequenceId = kChromosome1;
    EXPECT_EQ((QList<qint64>{90, 140}), sortedStarts(onChromosome1));
    EXPECT_EQ(2, featureDbi->countFeatures(onChromosome1, status));

    // With an order set, the sequence of results is part of the contract, so these checks use
    // starts() and not the sorting helper.
    onChromosome1.startPosOrder = GixOrderOp::Ascending;
    EXPECT_EQ((QList<qint64>{90, 140}), starts(onChromosome1));
    onChromosome1.startPosOrder = GixOrderOp::Descending;
    EXPECT_EQ((QList<qint64>{140, 90}), starts(onChromosome1));

    // A region of length 0 restricts nothing.
    EXPECT_EQ(5, featureDbi->countFeatures(regionQuery(100, 0), status));
    // A query with no field set matches all five features, including the one on the second
    // chromosome.
    EXPECT_EQ(5, featureDbi->countFeatures(GixFeatureQuery(), status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// A region query on a whole chromosome must start from the location index:
// through the sequence's index SQLite would visit every feature of the
// chromosome (about 0.6 s a lookup on a human one).
TEST_F(SQLiteFeatureDbiTest, RegionQueriesStartFromTheLocationIndex) {
    // The child lies inside the gene, so the region alone matches both; the top-level flag is what
    // separates them in the queries below.
    const GixFeature gene = create(100, 50);
    create(110, 10, gene.id);
    GixFeatureQuery onChromosome = regionQuery(100, 50);
    onChromosome.sequenceId = kChromosome1;
    GixFeatureQuery topLevel = onChromosome;
    topLevel.topLevelOnly = true;
    GixFeatureQuery topLevelAnywhere = regionQuery(100, 50);
    topLevelAnywhere.topLevelOnly = true;
    for (const GixFeatureQuery& query : {onChromosome, topLevel, topLevelAnywhere}) {
        // The recorder is made anew in each round, so its list holds just the statements of this
        // query. The count is checked before the EXPLAIN below runs on the same connection.
        StatementTrace recorder(db.connection());
        const QList<qint64> found = sortedStarts(query);
        // The gene at 100 has no parent and passes the top-level filter; its child at 110 drops
        // out. Checking the rows too makes sure that the plan belongs to a statement with the
        // right result.
        EXPECT_EQ(query.topLevelOnly ? QList<qint64>{100} : (QList<qint64>{100, 110}), found);
        ASSERT_EQ(1, recorder.statements.size());
        SQLiteQuery plan(QStringLiteral("EXPLAIN QUERY PLAN ") + recorder.statements.first(), db.connection(), status);
        // The columns can be read only after step() has delivered a row, hence the fatal check.
        ASSERT_TRUE(plan.step()) << status.getError().toStdString();
        // The columns are id, parent, notused, detail; the first row is the
        // outer loop.
        EXPECT_TRUE(plan.getString(3).startsWith(QStringLiteral("SCAN fr VIRTUAL TABLE")))
            << recorder.statements.first().toStdString() << "\n" << plan.getString(3).toStdString();
    }
}

// Spans as "id parent start+length", sorted.
QStringList spanTexts(const std::vector<GixFeatureSpan>& spans) {
    QStringList texts;
    for (const GixFeatureSpan& span : spans) {
        texts.append(QStringLiteral("%1 %2 %3+%4").arg(span.id).arg(span.parentId).arg(span.region.start).arg(span.region.length));
    }
    // The sort is by text, not by number, so a list of expected texts must be in text order as
    // well.
    texts.sort();
    return texts;
}

TEST_F(SQLiteFeatureDbiTest, SpansGiveEveryFeatureOfTheSequenceWithItsParent) {
    const GixFeature gene = create(100, 50);
    const GixFeature exon = create(110, 10, gene.id);
    const GixFeature other = create(5, 7, GixDataId(), kChromosome2);
    // Spans carry plain row numbers, not typed ids, so the expected texts go through dbIdOf. A
    // feature without a parent shows parent 0.
    const QString geneText = QStringLiteral("%1 0 100+50").arg(dbIdOf(gene.id));
    const QString exonText = QStringLiteral("%1 %2 110+10").arg(dbIdOf(exon.id)).arg(dbIdOf(gene.id));
    const QString otherText = QStringLiteral("%1 0 5+7").arg(dbIdOf(other.id));
    // The gene was stored first and has the lower row number, which puts its text ahead of the
    // exon's.
    EXPECT_EQ((QStringList{geneText, exonText}), spanTexts(featureDbi->getFeatureSpans(kChromosome1, status)));
    EXPECT_EQ((QStringList{otherText}), spanTexts(featureDbi->getFeatureSpans(kChromosome2, status)));
    QStringList all{geneText, exonText, otherText};
    all.sort();
    // An empty sequence id means no restriction: spans of both chromosomes come back.
    EXPECT_EQ(all, spanTexts(featureDbi->getFeatureSpans(GixDataId(), status)));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();

    // A feature id in place of a sequence id gives an empty result and an error. This stands at
    // the end because the error stays in the shared status.
    EXPECT_TRUE(featureDbi->getFeatureSpans(gene.id, status).empty());
    EXPECT_TRUE(status.hasError());
}

TEST_F(SQLiteFeatureDbiTest, StoredFeatureReadsBackWithItsFields) {
    const GixFeature gene = create(10, 500);
    GixFeature exon;
    exon.sequenceId = kChromosome1;
    exon.parentId = gene.id;
    exon.location = GixFeatureLocation(GixStrand::Complementary, GixRegion(20, 30));
    // createFeature fills in the id of the feature passed to it, and the reads below depend on
    // that id.
    featureDbi->createFeature(exon, {}, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(GixDataTypes::Feature, typeOf(exon.id));

    const GixFeature read = featureDbi->getFeature(exon.id, status);
    EXPECT_EQ(exon.id, read.id);
    EXPECT_EQ(gene.id, read.parentId);
    EXPECT_EQ(kChromosome1, read.sequenceId);
    EXPECT_EQ(GixStrand::Complementary, read.location.strand);
    EXPECT_EQ(GixRegion(20, 30), read.location.region);
    // A missing parent reads back as an empty id, so callers can test it with isEmpty().
    EXPECT_TRUE(featureDbi->getFeature(gene.id, status).parentId.isEmpty());

    // A well-typed id with no row behind it is not an error: the result is a default feature.
    // Callers must look at the id, not at the status, to learn whether the feature exists.
    const GixFeature missing = featureDbi->getFeature(makeDataId(999, GixDataTypes::Feature), status);
    EXPECT_TRUE(missing.id.isEmpty());
    EXPECT_TRUE(missing.sequenceId.isEmpty());
    EXPECT_EQ(GixStrand::Direct, missing.location.strand);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteFeatureDbiTest, ParentAndTopLevelQueriesFollowTheTree) {
    const GixFeature gene1 = create(100, 100);
    const GixFeature gene2 = create(300, 100);
    create(110, 10, gene1.id);
    create(150, 10, gene1.id);
    create(310, 10, gene2.id);
    // A child stored on another sequence: a parent and sequence query binds
    // both values to their own parameters.
    create(170, 10, gene1.id, kChromosome2);

    // All three children of gene1 are found while no sequence is given. Adding the first
    // chromosome drops the one at 170, which is stored on the second; gene2's child at 310 appears
    // in neither list.
    GixFeatureQuery children;
    children.parentId = gene1.id;
    EXPECT_EQ((QList<qint64>{110, 150, 170}), sortedStarts(children));
    children.sequenceId = kChromosome1;
    EXPECT_EQ((QList<qint64>{110, 150}), sortedStarts(children));

    // Top level means having no parent, so the genes at 100 and 300 remain and the four children
    // are left out.
    GixFeatureQuery topLevel;
    topLevel.topLevelOnly = true;
    EXPECT_EQ((QList<qint64>{100, 300}), sortedStarts(topLevel));
    // A parent id outranks the top-level flag.
    topLevel.parentId = gene2.id;
    EXPECT_EQ((QList<qint64>{310}), starts(topLevel));
}

TEST_F(SQLiteFeatureDbiTest, KeyQueryReturnsAFeatureOncePerMatchingKey) {
    const GixFeatureKey nameA(QStringLiteral("name"), QStringLiteral("BRCA1"));
    const GixFeatureKey nameB(QStringLiteral("name"), QStringLiteral("BRCA1-alias"));
    const GixFeatureKey note(QStringLiteral("note"), QStringLiteral("no name"));
    create(10, 5, GixDataId(), kChromosome1, {nameA, nameB});
    create(20, 5, GixDataId(), kChromosome1, {nameA, note});
    create(30, 5, GixDataId(), kChromosome1, {note});

    // The feature at 10 has two keys called "name" and so appears twice, the one at 20 has one,
    // and the one at 30 has none. countFeatures counts in the same way: 3 matches for 2 features.
    // A caller that wants distinct features must remove the duplicates.
    GixFeatureQuery byName;
    byName.keyName = QStringLiteral("name");
    EXPECT_EQ((QList<qint64>{10, 10, 20}), sortedStarts(byName));
    EXPECT_EQ(3, featureDbi->countFeatures(byName, status));

    // Equality compares the whole value, so "BRCA1-alias" doesn't match and the feature at 10
    // comes back once.
    byName.keyValue = QStringLiteral("BRCA1");
    byName.keyValueCompareOp = GixComparisonOp::Equal;
    EXPECT_EQ((QList<qint64>{10, 20}), sortedStarts(byName));

    // Keys and region together.
    byName.intersectRegion = GixRegion(18, 10);
    EXPECT_EQ((QList<qint64>{20}), starts(byName));
}

TEST_F(SQLiteFeatureDbiTest, KeyValuesCompareByEveryOperatorAndSortBothWays) {
    create(10, 5, GixDataId(), kChromosome1, {GixFeatureKey(QStringLiteral("v"), QStringLiteral("a"))});
    create(20, 5, GixDataId(), kChromosome1, {GixFeatureKey(QStringLiteral("v"), QStringLiteral("b"))});
    create(30, 5, GixDataId(), kChromosome1, {GixFeatureKey(QStringLiteral("v"), QStringLiteral("c"))});
    struct Case {
        GixComparisonOp op;
        QList<qint64> ascending;
    };
    // The stored values are "a", "b" and "c" at 10, 20 and 30, and each operator compares them
    // with "b". Greater, for example, leaves "c" at 30, and LessOrEqual leaves "a" and "b" at 10
    // and 20.
    const std::vector<Case> cases = {
        {GixComparisonOp::Equal, {20}},
        {GixComparisonOp::NotEqual, {10, 30}},
        {GixComparisonOp::Greater, {30}},
        {GixComparisonOp::GreaterOrEqual, {20, 30}},
        {GixComparisonOp::Less, {10}},
        {GixComparisonOp::LessOrEqual, {10, 20}},
    };
    for (const Case& testCase : cases) {
        // No key name is set, so the value is compared whatever the key is called. Each feature
        // has one key, which keeps duplicates out of the lists.
        GixFeatureQuery query;
        query.keyValue = QStringLiteral("b");
        query.keyValueCompareOp = testCase.op;
        query.keyValueOrder = GixOrderOp::Ascending;
        EXPECT_EQ(testCase.ascending, starts(query)) << static_cast<int>(testCase.op);
        query.keyValueOrder = GixOrderOp::Descending;
        // The descending result must be the ascending one read backwards, so the expectation is
        // derived and not written out a second time.
        QList<qint64> descending(testCase.ascending.crbegin(), testCase.ascending.crend());
        EXPECT_EQ(descending, starts(query)) << static_cast<int>(testCase.op);
    }

    // All three keys have the same name, so sorting by name leaves their order open; the size is
    // all that can be checked.
    GixFeatureQuery byName;
    byName.keyName = QStringLiteral("v");
    byName.keyNameOrder = GixOrderOp::Descending;
    EXPECT_EQ(3, starts(byName).size());

    // Without an operator a value filter is no valid statement.
    GixFeatureQuery withoutOperator;
    withoutOperator.keyValue = QStringLiteral("b");
    EXPECT_EQ(nullptr, featureDbi->getFeatures(withoutOperator, status));
    EXPECT_TRUE(status.hasError());
}

TEST_F(SQLiteFeatureDbiTest, KeysReadBackAsTheTextTheyWereWrittenAs) {
    // The texts include characters of two, three and four bytes in UTF-8, the last of which takes
    // two QChar units in a QString. The repeated "name" also shows that keys come back in the
    // order written, not grouped by name.
    const QList<GixFeatureKey> keys = {
        GixFeatureKey(QStringLiteral("name"), QStringLiteral("Ångström")),
        GixFeatureKey(QStringLiteral("note"), QString::fromUtf8("Gen für Kälteresistenz – 耐寒基因 🧬")),
        GixFeatureKey(QStringLiteral("name"), QStringLiteral("second name")),
    };
    const GixFeature feature = create(1, 2, GixDataId(), kChromosome1, keys);
    EXPECT_EQ(keys, featureDbi->getFeatureKeys(feature.id, status));

    // The filter value has to reach SQLite in the same encoding as the stored value, or the
    // equality would find nothing.
    GixFeatureQuery byValue;
    byValue.keyValue = QStringLiteral("Ångström");
    byValue.keyValueCompareOp = GixComparisonOp::Equal;
    EXPECT_EQ(1, featureDbi->countFeatures(byValue, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteFeatureDbiTest, KeysAreAddedAndRemovedByNameOrByPair) {
    const GixFeatureKey name1(QStringLiteral("name"), QStringLiteral("one"));
    const GixFeatureKey name2(QStringLiteral("name"), QStringLiteral("two"));
    const GixFeatureKey note(QStringLiteral("note"), QStringLiteral("one"));
    // Both features start with the same pair, so a removal that ignored the feature id would show
    // up on the second one.
    const GixFeature feature = create(1, 2, GixDataId(), kChromosome1, {name1});
    const GixFeature other = create(5, 2, GixDataId(), kChromosome1, {name1});
    featureDbi->addKey(feature.id, name2, status);
    featureDbi->addKey(feature.id, note, status);
    // The pair is already present from createFeature. Adding it again makes a second entry, so the
    // keys form a list with duplicates and not a set.
    featureDbi->addKey(feature.id, name1, status);
    EXPECT_EQ((QList<GixFeatureKey>{name1, name2, note, name1}), featureDbi->getFeatureKeys(feature.id, status));

    // Removing a pair takes out both copies of it. The key "note" has the same value "one" and
    // stays, as the name must match too.
    featureDbi->removeKey(feature.id, name1, status);
    EXPECT_EQ((QList<GixFeatureKey>{name2, note}), featureDbi->getFeatureKeys(feature.id, status));
    // Removal by name ignores the value: "two" goes although it was never named in a removal by
    // pair.
    featureDbi->removeKeysByName(feature.id, QStringLiteral("name"), status);
    EXPECT_EQ(QList<GixFeatureKey>{note}, featureDbi->getFeatureKeys(feature.id, status));
    EXPECT_EQ(QList<GixFeatureKey>{name1}, featureDbi->getFeatureKeys(other.id, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteFeatureDbiTest, UpdatedLocationMovesTheFeatureInRegionQueries) {
    const GixFeature feature = create(100, 10);
    // The location is held both with the feature and in the location index, and an update has to
    // change both. The region queries below check the index, and getFeature checks the feature's
    // own fields.
    featureDbi->updateLocation(feature.id, GixFeatureLocation(GixStrand::Complementary, GixRegion(500, 20)), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    EXPECT_TRUE(starts(regionQuery(100, 10)).isEmpty());
    // 500+20 covers 500 to 519, so a query for the single position 519 tests the last one that
    // belongs to the feature.
    EXPECT_EQ(QList<qint64>{500}, starts(regionQuery(519, 1)));
    const GixFeature read = featureDbi->getFeature(feature.id, status);
    EXPECT_EQ(GixStrand::Complementary, read.location.strand);
    EXPECT_EQ(GixRegion(500, 20), read.location.region);
}

TEST_F(SQLiteFeatureDbiTest, RemovedFeatureTakesItsKeysAndIndexEntryButNotItsChildren) {
    const GixFeature gene = create(100, 100, GixDataId(), kChromosome1, {GixFeatureKey(QStringLiteral("a"), "b")});
    const GixFeature exon = create(110, 10, gene.id, kChromosome1, {GixFeatureKey(QStringLiteral("c"), "d")});
    // Just the gene is removed. Its exon stays in the database and still names the gene as parent,
    // so whoever removes a whole tree has to remove the children as well.
    featureDbi->removeFeature(gene.id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    EXPECT_TRUE(featureDbi->getFeature(gene.id, status).id.isEmpty());
    EXPECT_TRUE(featureDbi->getFeatureKeys(gene.id, status).isEmpty());
    EXPECT_EQ(QList<qint64>{110}, starts(regionQuery(100, 100)));
    EXPECT_EQ(gene.id, featureDbi->getFeature(exon.id, status).parentId);
    // Gene and exon had one key and one index entry each; the one left in each table is the
    // exon's.
    EXPECT_EQ(1, rowCount(QStringLiteral("FeatureKey")));
    EXPECT_EQ(1, rowCount(QStringLiteral("FeatureLocationRTreeIndex")));
}

TEST_F(SQLiteFeatureDbiTest, LocationOutsideTheIndexRangeIsRefused) {
    struct Case {
        GixRegion region;
        bool stored;
    };
    // The exclusive end must fit too. From kInt32Max - 10, a length of 10 ends exactly at the
    // limit and is stored, while 11 ends one past it and is refused. At the lower limit it is the
    // start that decides. 3000000000 cut to 32 bits would become -1294967296, a valid but wrong
    // position.
    const std::vector<Case> cases = {
        {GixRegion(kInt32Max - 10, 10), true},
        {GixRegion(kInt32Max - 10, 11), false},
        {GixRegion(kInt32Min, 5), true},
        {GixRegion(kInt32Min - 1, 5), false},
        {GixRegion(3000000000LL, 10), false},
    };
    for (const Case& testCase : cases) {
        // Each case needs a fresh status, since the error of a refused case would block the
        // following ones.
        GixOpStatusImpl caseStatus;
        GixFeature feature;
        feature.sequenceId = kChromosome1;
        feature.location.region = testCase.region;
        featureDbi->createFeature(feature, {GixFeatureKey(QStringLiteral("k"), QStringLiteral("v"))}, caseStatus);
        const std::string label = std::to_string(testCase.region.start) + "+" + std::to_string(testCase.region.length);
        EXPECT_EQ(testCase.stored, !caseStatus.hasError()) << label;
        EXPECT_EQ(testCase.stored, !feature.id.isEmpty()) << label;
        // Stored cases are looked up by the last position they cover, endPos() - 1, which for the
        // first case is one below the upper limit.
        if (testCase.stored) {
            // Found where it lies, not at a wrapped position.
            EXPECT_EQ(QList<qint64>{testCase.region.start},
                      starts(regionQuery(testCase.region.endPos() - 1, 1)))
                << label;
        } else {
            // The message gives the exclusive end: the second case reads 2147483637..2147483648.
            EXPECT_EQ(QStringLiteral("Feature location %1..%2 does not fit the 32-bit location index")
                          .arg(testCase.region.start)
                          .arg(testCase.region.endPos()),
                      caseStatus.getError())
                << label;
        }
    }
    // Two of the five cases fit. The refused ones left neither a feature nor the key that was
    // passed with it.
    EXPECT_EQ(2, rowCount(QStringLiteral("Feature")));
    EXPECT_EQ(2, rowCount(QStringLiteral("FeatureKey")));

    const GixFeature feature = create(100, 10);
    GixOpStatusImpl moveStatus;
    // Start kInt32Max with length 1 ends one past the limit, so the move is refused. The feature
    // must keep its old place both in its own row and in the index.
    featureDbi->updateLocation(feature.id, GixFeatureLocation(GixStrand::Direct, GixRegion(kInt32Max, 1)),
                               moveStatus);
    EXPECT_TRUE(moveStatus.hasError());
    EXPECT_EQ(GixRegion(100, 10), featureDbi->getFeature(feature.id, status).location.region);
    EXPECT_EQ(QList<qint64>{100}, starts(regionQuery(100, 1)));
}

TEST_F(SQLiteFeatureDbiTest, IdsOfAnotherTypeAreRefused) {
    const GixFeature feature = create(100, 10, GixDataId(), kChromosome1, {GixFeatureKey("k", "v")});
    // The same row number under the sequence type. A method that looked at the number alone would
    // find the real feature and read or change it, so this id shows that the type is checked
    // first.
    const GixDataId sequenceRowOfFeature = makeDataId(dbIdOf(feature.id), GixDataTypes::Sequence);
    const QString expectedFeature = QStringLiteral("Illegal data type: 1, expected 1300");

    struct Case {
        const char* operation;
        std::function<void(GixOpStatus&)> run;
        QString error;
    };
    // Each operation is wrapped so that one loop can run it with a fresh status and compare the
    // exact message. The lambdas hold references to locals of this test and are run before it
    // ends.
    const std::vector<Case> cases = {
        {"getFeature", [&](GixOpStatus& os) { featureDbi->getFeature(sequenceRowOfFeature, os); }, expectedFeature},
        {"getFeatureKeys", [&](GixOpStatus& os) { featureDbi->getFeatureKeys(sequenceRowOfFeature, os); },
         expectedFeature},
        {"addKey", [&](GixOpStatus& os) { featureDbi->addKey(sequenceRowOfFeature, GixFeatureKey("x", "y"), os); },
         expectedFeature},
        {"removeKey",
         [&](GixOpStatus& os) { featureDbi->removeKey(sequenceRowOfFeature, GixFeatureKey("k", "v"), os); },
         expectedFeature},
        {"removeKeysByName", [&](GixOpStatus& os) { featureDbi->removeKeysByName(sequenceRowOfFeature, "k", os); },
         expectedFeature},
        {"updateLocation",
         [&](GixOpStatus& os) { featureDbi->updateLocation(sequenceRowOfFeature, GixFeatureLocation(), os); },
         expectedFeature},
        {"removeFeature", [&](GixOpStatus& os) { featureDbi->removeFeature(sequenceRowOfFeature, os); },
         expectedFeature},
        {"query by parent",
         [&](GixOpStatus& os) {
             GixFeatureQuery query;
             query.parentId = sequenceRowOfFeature;
             EXPECT_EQ(nullptr, featureDbi->getFeatures(query, os));
             // The status already holds the error of getFeatures, so this shows the failure value
             // -1 of the count; the message compared later is the first one.
             EXPECT_EQ(-1, featureDbi->countFeatures(query, os));
         },
         expectedFeature},
        {"query by sequence",
         [&](GixOpStatus& os) {
             // The opposite mix-up: a feature id where a sequence id belongs, so the two type
             // numbers in the message change places.
             GixFeatureQuery query;
             query.sequenceId = feature.id;
             EXPECT_EQ(nullptr, featureDbi->getFeatures(query, os));
         },
         QStringLiteral("Illegal data type: 1300, expected 1")},
    };
    for (const Case& testCase : cases) {
        GixOpStatusImpl caseStatus;
        testCase.run(caseStatus);
        EXPECT_EQ(testCase.error, caseStatus.getError()) << testCase.operation;
    }
    // None of the refused calls may have touched the row whose number they were given: the region
    // is unchanged, "k" is still there and "x" was not added.
    const GixFeature unchanged = featureDbi->getFeature(feature.id, status);
    EXPECT_EQ(GixRegion(100, 10), unchanged.location.region);
    EXPECT_EQ(QList<GixFeatureKey>{GixFeatureKey("k", "v")}, featureDbi->getFeatureKeys(feature.id, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// A gene record in one call: the children hang below the feature, on its
// sequence, each with its own keys; a child that cannot be stored leaves
// nothing of the tree.
TEST_F(SQLiteFeatureDbiTest, FeatureTreeIsStoredWholeOrNotAtAll) {
    GixFeature gene;
    gene.sequenceId = kChromosome2;
    gene.location = GixFeatureLocation(GixStrand::Complementary, GixRegion(100, 200));
    // The parts are given neither parent nor sequence. createFeatureTree supplies both from the
    // gene, which the query by parent and second chromosome confirms.
    QList<GixFeature> parts(3);
    parts[0].location = GixFeatureLocation(GixStrand::Complementary, GixRegion(150, 20));
    parts[1].location = GixFeatureLocation(GixStrand::Complementary, GixRegion(100, 30));
    parts[2].location = GixFeatureLocation(GixStrand::Complementary, GixRegion(250, 50));
    // The list of child keys has one entry for three parts. Entries are matched by position, so
    // the first part gets "CDS", and parts beyond the end of the list get no keys. The ids are
    // written back into gene and parts, where the checks below read them.
    featureDbi->createFeatureTree(gene, {GixFeatureKey("name", "T1")}, parts, {{GixFeatureKey("name", "CDS")}}, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    GixFeatureQuery children;
    children.parentId = gene.id;
    children.sequenceId = kChromosome2;
    EXPECT_EQ((QList<qint64>{100, 150, 250}), sortedStarts(children));
    EXPECT_EQ(QList<GixFeatureKey>{GixFeatureKey("name", "T1")}, featureDbi->getFeatureKeys(gene.id, status));
    EXPECT_EQ(QList<GixFeatureKey>{GixFeatureKey("name", "CDS")}, featureDbi->getFeatureKeys(parts[0].id, status));
    EXPECT_EQ(QList<GixFeatureKey>(), featureDbi->getFeatureKeys(parts[2].id, status));
    EXPECT_EQ(gene.id, featureDbi->getFeature(parts[1].id, status).parentId);
    // Position 260 lies in the gene, 100 to 299, and in the part 250 to 299. The other two end at
    // 169 and 129.
    EXPECT_EQ((QList<qint64>{100, 250}), sortedStarts(regionQuery(260, 1)));

    GixFeature tooLong = gene;
    QList<GixFeature> outside(2);
    outside[0].location.region = GixRegion(120, 5);
    // The end of this second child is past the 32-bit limit, while the gene and the first child
    // would fit. That tests whether parts of a tree that are valid by themselves are kept out as
    // well.
    outside[1].location.region = GixRegion(kInt32Max, 2);
    GixOpStatusImpl failed;
    featureDbi->createFeatureTree(tooLong, {}, outside, {}, failed);
    EXPECT_TRUE(failed.hasError());
    // The four rows are the gene and three parts of the first call, with one index entry each.
    EXPECT_EQ(4, rowCount(QStringLiteral("Feature")));
    EXPECT_EQ(4, rowCount(QStringLiteral("FeatureLocationRTreeIndex")));
}

TEST_F(SQLiteFeatureDbiTest, FailedKeyInsertStoresNothingOfTheFeature) {
    GixOpStatusImpl dropStatus;
    // Without the key table the feature itself could still be stored, so the failure comes from
    // the key part of the call.
    SQLiteQuery(QStringLiteral("DROP TABLE FeatureKey"), db.connection(), dropStatus).update();
    ASSERT_FALSE(dropStatus.hasError()) << dropStatus.getError().toStdString();

    GixFeature feature;
    feature.location.region = GixRegion(5, 5);
    featureDbi->createFeature(feature, {GixFeatureKey("k", "v")}, status);
    EXPECT_TRUE(status.getError().startsWith(QStringLiteral("Error querying database: ")))
        << status.getError().toStdString();
    // The id must stay empty on failure, or the caller would hold an id for a row that was undone.
    EXPECT_TRUE(feature.id.isEmpty());
    EXPECT_EQ(0, rowCount(QStringLiteral("Feature")));
    EXPECT_EQ(0, rowCount(QStringLiteral("FeatureLocationRTreeIndex")));
}

TEST_F(SQLiteFeatureDbiTest, CancelDoesNotSplitAFeatureFromItsKeysAndIndexEntry) {
    // The cancel flag is set before the call, and create() also checks that no error results: a
    // store carries through to the end and doesn't report the cancel as a failure.
    status.setCanceled(true);
    const GixFeature feature = create(100, 10, GixDataId(), kChromosome1, {GixFeatureKey("k", "v")});
    // Cleared so that the reads below run with a status that is not canceled.
    status.setCanceled(false);
    EXPECT_EQ(QList<qint64>{100}, starts(regionQuery(100, 1)));
    EXPECT_EQ(QList<GixFeatureKey>{GixFeatureKey("k", "v")}, featureDbi->getFeatureKeys(feature.id, status));
}

TEST_F(SQLiteFeatureDbiTest, FailedStatusLeavesEverythingAlone) {
    const GixFeature stored = create(100, 10);
    GixOpStatusImpl failed;
    // A status that already failed turns each call into a no-op, so callers can chain calls and
    // check once at the end.
    failed.setError(QStringLiteral("earlier"));

    GixFeature feature;
    feature.location.region = GixRegion(5, 5);
    featureDbi->createFeature(feature, {}, failed);
    featureDbi->removeFeature(stored.id, failed);
    // The wrong id type would normally set an error of its own; the check for "earlier" below
    // shows that the first error is not overwritten.
    featureDbi->getFeature(makeDataId(1, GixDataTypes::Sequence), failed);
    EXPECT_EQ(nullptr, featureDbi->getFeatures(GixFeatureQuery(), failed));
    EXPECT_EQ(-1, featureDbi->countFeatures(GixFeatureQuery(), failed));

    EXPECT_EQ(QStringLiteral("earlier"), failed.getError());
    EXPECT_TRUE(feature.id.isEmpty());
    // One row means both that the stored feature was not removed and that the new one was not
    // added.
    EXPECT_EQ(1, rowCount(QStringLiteral("Feature")));
}

} // namespace
} // namespace Gix
