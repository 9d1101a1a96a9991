/*
 * Checks how FilterTableUtils finds, lists and removes the variant tracks that the filter table
 * assigns to filters. Each test starts from an imported session with three initial tracks and adds
 * derived tracks by hand, so no filter has to run. Results are compared with the table's raw rows
 * and with the stored objects, because a removal has to keep the two in step. Messages about
 * absent stores are caught by a LogRecorder.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/session.h"
#include "filterstest.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

class FilterTableUtilsTest : public FiltersTest {
protected:
    // Two files give three tracks of one variant each: chr2 with a, chr1 with b, and chr1 again
    // with c. Putting chr2 first makes table order differ from name order, so a sorted result
    // would be noticed.
    void SetUp() override {
        const QString path = createSession(QStringLiteral("session.morvs"),
                                           {vcf({{QStringLiteral("chr2"), 10, QStringLiteral("a")},
                                                 {QStringLiteral("chr1"), 20, QStringLiteral("b")}}),
                                            vcf({{QStringLiteral("chr1"), 30, QStringLiteral("c")}})});
        session = loadSession(path);
        // When this fails, GoogleTest skips the test body, which would otherwise use the null
        // pointers below.
        ASSERT_NE(nullptr, session);
        variantDbi = session->dbi()->getVariantDbi();
        filterTableDbi = session->dbi()->getFilterTableDbi();
    }

    // A stored track with one variant, listed under `filter`.
    GixDataId addTrack(const GixVariantTrack& like, const QByteArray& filter) {
        // The track must be created before it is listed, because the row needs the id that
        // creation puts into track. Only the sequence is taken from like.
        GixOpStatusImpl os;
        GixVariantTrack track;
        track.sequence = like.sequence;
        GixVariant variant;
        variant.publicId = QStringLiteral("derived");
        BufferedDbiIterator<GixVariant> variants({variant});
        variantDbi->createVariantTrack(track, variants, QString(), os);
        filterTableDbi->addFilteredTrack(FilteredVariantTrack(track.id, filter), os);
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return track.id;
    }

    // The filter names of the table's rows, in table order.
    QStringList rowFilters() {
        // Reads the rows without looking at their tracks, so duplicates and rows whose track is
        // gone show up as well.
        QStringList filters;
        GixOpStatusImpl os;
        std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> rows = filterTableDbi->getFilteredTracks(os);
        while (rows->hasNext()) {
            filters.append(QString::fromLatin1(rows->next().filter));
        }
        return filters;
    }

    // Asks for the object's version and takes an error as absence. The local status keeps that
    // expected error out of the caller's.
    bool objectExists(const GixDataId& id) {
        GixOpStatusImpl os;
        session->dbi()->getObjectDbi()->getObjectVersion(id, os);
        return !os.hasError();
    }

    // Owns the database behind the two raw pointers below, which are valid only while the session
    // lives.
    std::unique_ptr<Session> session;
    GixVariantDbi* variantDbi = nullptr;
    FilterTableDbi* filterTableDbi = nullptr;
};

// Turns ids into text so that two track lists can be compared in order and a mismatch can be read.
QStringList trackIds(const QList<GixVariantTrack>& tracks) {
    QStringList ids;
    for (const GixVariantTrack& track : tracks) {
        ids.append(dataIdText(track.id));
    }
    return ids;
}

TEST_F(FilterTableUtilsTest, InitialTracksComeInTableOrderAndAreTheDefaultView) {
    GixOpStatusImpl os;
    const QList<GixVariantTrack> initial = FilterTableUtils::getInitialTracks(filterTableDbi, variantDbi, os);
    ASSERT_EQ(3, initial.size());
    // Added after the initial tracks were read. The Default view read further down must still
    // equal that list, so this track may not slip into it.
    addTrack(initial.first(), "SIMPLE_FILTER");
    QStringList firstVariants;
    for (const GixVariantTrack& track : initial) {
        std::unique_ptr<GixDbiIterator<GixVariant>> variants = variantDbi->getVariants(track.id, GixRegion::whole(), os);
        // Each initial track holds one variant, so its id is enough to tell which file and
        // chromosome the track came from.
        firstVariants.append(variants->next().publicId);
    }
    EXPECT_EQ((QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), firstVariants);
    EXPECT_FALSE(initial.first().sequence.isEmpty());
    EXPECT_EQ(trackIds(initial),
              trackIds(FilterTableUtils::getTracksByFilterName(QStringLiteral("Default"), filterTableDbi, variantDbi, os)));
    EXPECT_EQ(1, FilterTableUtils::getTracksByFilterName(QStringLiteral("SIMPLE_FILTER"), filterTableDbi, variantDbi, os).size());
    EXPECT_EQ(QString(), os.getError());
}

// A track listed twice is removed once; a listed track that is gone from
// the store only loses its row.
TEST_F(FilterTableUtilsTest, RemovingAFiltersTracksTakesTheirRowsVariantsAndObjectsOnly) {
    GixOpStatusImpl os;
    const QList<GixVariantTrack> initial = FilterTableUtils::getInitialTracks(filterTableDbi, variantDbi, os);
    const GixDataId twice = addTrack(initial.at(0), "SIMPLE_FILTER");
    // With this second row the table lists one track twice. Once the first row's track is removed,
    // the other row points at nothing.
    filterTableDbi->addFilteredTrack(FilteredVariantTrack(twice, "SIMPLE_FILTER"), os);
    const GixDataId other = addTrack(initial.at(1), "GENE_FILTER");
    const GixDataId gone = addTrack(initial.at(2), "SIMPLE_FILTER");
    // Removes the object behind the table's back, leaving a row without a track.
    session->dbi()->getObjectDbi()->removeObject(gone, os);
    ASSERT_EQ(QString(), os.getError());

    // Started only now, so that it records the removal and none of the preparation.
    LogRecorder log;
    FilterTableUtils::removeFilteredTracks(QStringLiteral("SIMPLE_FILTER"), filterTableDbi, variantDbi, os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(QStringList(), log.recoveryChecks());
    // Of seven rows, the three of SIMPLE_FILTER go: two for twice and one for gone. The other four
    // keep their order.
    EXPECT_EQ((QStringList{QStringLiteral("initial_track"), QStringLiteral("initial_track"), QStringLiteral("initial_track"),
                           QStringLiteral("GENE_FILTER")}),
              rowFilters());
    EXPECT_FALSE(objectExists(twice));
    EXPECT_EQ(0, variantDbi->countVariants(twice, os));
    EXPECT_TRUE(objectExists(other));
    // The derived tracks were made on the same sequences as these, so a removal by sequence
    // instead of by track would show here.
    for (const GixVariantTrack& track : initial) {
        EXPECT_EQ(1, variantDbi->countVariants(track.id, os));
    }
}

TEST_F(FilterTableUtilsTest, MissingStoresAreRecoveryChecksVariantStoreFirst) {
    LogRecorder log;
    GixOpStatusImpl os;
    // Both stores are null, yet the first message must name the variant store, which fixes the
    // order of the two checks.
    FilterTableUtils::removeFilteredTracks(QStringLiteral("SIMPLE_FILTER"), nullptr, nullptr, os);
    EXPECT_TRUE(FilterTableUtils::getInitialTracks(filterTableDbi, nullptr, os).isEmpty());
    EXPECT_TRUE(FilterTableUtils::getTracksByFilterName(QStringLiteral("GENE_FILTER"), nullptr, variantDbi, os).isEmpty());
    const QStringList checks = log.recoveryChecks();
    // Fatal, because the at() calls below need all three entries.
    ASSERT_EQ(3, checks.size());
    EXPECT_TRUE(checks.at(0).contains(QStringLiteral("Variant DBI is NULL")));
    EXPECT_TRUE(checks.at(1).contains(QStringLiteral("Variant DBI is NULL")));
    EXPECT_TRUE(checks.at(2).contains(QStringLiteral("Filter TableDBI is NULL")));
    // The refused calls left the three initial rows in place.
    EXPECT_EQ(3, rowFilters().size());
}

} // namespace
} // namespace Gix
