#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/session.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "filterstest.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedtranslator.h"

namespace Gix {
namespace {

// The filters' ids.
const QString kAll = QStringLiteral("all");
const QString kRegion = QStringLiteral("region");
const QString kGene = QStringLiteral("gene");

// `count` variants on `chromosome` at positions 1, 2 ... with the ids
// <prefix>0, <prefix>1 ...
QList<SnpLine> numbered(const QString& chromosome, int count, const QString& prefix) {
    QList<SnpLine> lines;
    for (int i = 0; i < count; i++) {
        lines.append({chromosome, i + 1, prefix + QString::number(i)});
    }
    return lines;
}

// Each table write seen by SQLite, grouped by the transaction that committed
// it: for each commit with inserts, the number of inserted rows by table.
class CommitRecorder {
public:
    explicit CommitRecorder(GixDbi* dbi)
        : handle(static_cast<SQLiteDbi*>(dbi)->getConnection()->handle) {
        sqlite3_update_hook(handle, &CommitRecorder::onUpdate, this);
        sqlite3_commit_hook(handle, &CommitRecorder::onCommit, this);
    }
    ~CommitRecorder() {
        sqlite3_update_hook(handle, nullptr, nullptr);
        sqlite3_commit_hook(handle, nullptr, nullptr);
    }

    QList<QMap<QString, int>> commits;

private:
    static void onUpdate(void* self, int operation, const char*, const char* table, sqlite3_int64) {
        if (operation == SQLITE_INSERT) {
            static_cast<CommitRecorder*>(self)->pending[QLatin1String(table)]++;
        }
    }
    static int onCommit(void* self) {
        CommitRecorder* recorder = static_cast<CommitRecorder*>(self);
        if (!recorder->pending.isEmpty()) {
            recorder->commits.append(recorder->pending);
        }
        recorder->pending.clear();
        return 0;
    }

    sqlite3* handle;
    QMap<QString, int> pending;
};

class VariationFilterControllerTest : public FiltersTest {
protected:
    // Attaches a session made of `vcfFiles` with the filters' current
    // parameters.
    void attach(const QList<QByteArray>& vcfFiles) {
        session = loadSession(createSession(QStringLiteral("session.morvs"), vcfFiles));
        ASSERT_NE(nullptr, session);
        GixOpStatusImpl os;
        controller.setSession(session.get(), os);
        ASSERT_EQ(QString(), os.getError());
    }

    void setParameters(const QString& filterId, const QVariantMap& parameters) {
        filterRegistry.getFilter(filterId)->setParameters(parameters);
    }

    void show(const QString& filterId) {
        GixOpStatusImpl os;
        controller.setCurrentFilter(filterId, os);
        EXPECT_EQ(QString(), os.getError());
    }

    void recompute() {
        GixOpStatusImpl os;
        controller.recomputeCurrentFilter(os);
        EXPECT_EQ(QString(), os.getError());
    }

    // Every row as "chromosome:position id", in row order.
    QStringList rows() {
        QStringList result;
        for (int row = 0; row < controller.getRowCount(); row++) {
            GixOpStatusImpl os;
            const GixVariant variant = controller.getVariant(row, os);
            EXPECT_EQ(QString(), os.getError());
            result.append(QStringLiteral("%1:%2 %3").arg(controller.getChromosomeName(row)).arg(variant.startPos).arg(variant.publicId));
        }
        return result;
    }

    // The filter names of the session's filtered-track table, in table order.
    QStringList tableFilters() {
        QStringList filters;
        GixOpStatusImpl os;
        std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> table = session->dbi()->getFilterTableDbi()->getFilteredTracks(os);
        while (table->hasNext()) {
            filters.append(QString::fromLatin1(table->next().filter));
        }
        return filters;
    }

    // The variants stored for `filterName` in the session database.
    qint64 storedVariants(const QString& filterName) {
        GixOpStatusImpl os;
        GixVariantDbi* variants = session->dbi()->getVariantDbi();
        qint64 count = 0;
        for (const GixVariantTrack& track :
             FilterTableUtils::getTracksByFilterName(filterName, session->dbi()->getFilterTableDbi(), variants, os)) {
            count += variants->countVariants(track.id, os);
        }
        EXPECT_EQ(QString(), os.getError());
        return count;
    }

    // Lets go of the session and its files.
    void reopen() {
        controller.detachSession();
        session.reset();
    }

    // As a session whose parameters were changed by another Morv that did
    // not compute their results: the next attach takes them.
    static void storeParameters(const QString& path, const QString& filterName, const QVariantMap& parameters) {
        GixOpStatusImpl os;
        GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), path), false, os);
        ASSERT_EQ(QString(), os.getError());
        connection.dbi->setProperty(QLatin1String(VariationFilterController::kParametersPropertyPrefix) + filterName,
                                    VariationFilterController::encodeParameters(parameters), os);
        ASSERT_EQ(QString(), os.getError());
    }

    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Two files, chr1 out of position order, ids repeated across them.
    static QList<QByteArray> searchFixture() {
        return {vcf({{QStringLiteral("chr1"), 601, QStringLiteral("rs601")},
                     {QStringLiteral("chr1"), 150, QStringLiteral("dup")},
                     {QStringLiteral("chr1"), 300, QStringLiteral("rs300")},
                     {QStringLiteral("chr1"), 600, QStringLiteral("rs600")},
                     {QStringLiteral("chr1"), 150, QStringLiteral("rs150")},
                     {QStringLiteral("chr1"), 5, QStringLiteral("rs5")}}),
                vcf({{QStringLiteral("chr2"), 150, QStringLiteral("dup")},
                     {QStringLiteral("chr2"), 20, QStringLiteral("rs20")}})};
    }

    VariationFilterController controller{&filterRegistry};
    std::unique_ptr<Session> session;
};

TEST_F(VariationFilterControllerTest, AllViewShowsTheVariantsOfEveryImportedFile) {
    attach({vcf({{QStringLiteral("chr1"), 5, QStringLiteral("f1a")}, {QStringLiteral("chr2"), 6, QStringLiteral("f1b")},
                 {QStringLiteral("chr1"), 7, QStringLiteral("f1c")}}),
            vcf({{QStringLiteral("chr2"), 8, QStringLiteral("f2a")}}),
            vcf({{QStringLiteral("chr1"), 9, QStringLiteral("f3a")}, {QStringLiteral("chr1"), 10, QStringLiteral("f3b")}})});
    EXPECT_EQ(kAll, filterRegistry.getFilterIds().first());
    EXPECT_EQ(filterRegistry.getFilter(kAll), controller.getCurrentFilter());
    EXPECT_EQ((QStringList{QStringLiteral("chr1:5 f1a"), QStringLiteral("chr1:7 f1c"), QStringLiteral("chr2:6 f1b"),
                           QStringLiteral("chr2:8 f2a"), QStringLiteral("chr1:9 f3a"), QStringLiteral("chr1:10 f3b")}),
              rows());
    EXPECT_NE(controller.getTrack(1).id, controller.getTrack(2).id);
    EXPECT_EQ(controller.getTrack(4).id, controller.getTrack(5).id);
}

TEST_F(VariationFilterControllerTest, CellsAndColumnsShowTheVariant) {
    attach({vcf({{QStringLiteral("chr1"), 5, QStringLiteral("rs5")}})});
    EXPECT_EQ(4, controller.getColumnCount());
    EXPECT_EQ((QStringList{QStringLiteral("PublicID"), QStringLiteral("Position"), QStringLiteral("Ref"), QStringLiteral("Observed"),
                           QString()}),
              (QStringList{controller.getColumnName(0), controller.getColumnName(1), controller.getColumnName(2),
                           controller.getColumnName(3), controller.getColumnName(4)}));
    LogRecorder log;
    EXPECT_EQ((QStringList{QStringLiteral("rs5"), QStringLiteral("5"), QStringLiteral("A"), QStringLiteral("G"), QString()}),
              (QStringList{controller.getData(0, 0), controller.getData(0, 1), controller.getData(0, 2), controller.getData(0, 3),
                           controller.getData(0, 4)}));
    EXPECT_EQ(QStringList(), log.recoveryChecks());
    EXPECT_EQ(QString(), controller.getData(1, 0));
    EXPECT_EQ(QString(), controller.getData(-1, 0));
    EXPECT_EQ(2, log.recoveryChecks().filter(QStringLiteral("Row index is invalid!")).size());
}

// chr1:220 lies in an intron of GENEA inside its coding region; chr1:300 in
// an intron of GENEA and in GENEB's first exon, before GENEB's coding
// region; chr2:150 lies where chr1 has GENEA but chr2 has no gene.
TEST_F(VariationFilterControllerTest, GeneFilterViewsFollowTheLocationOnEachChromosome) {
    attach({vcf({{QStringLiteral("chr1"), 99, QStringLiteral("out")}, {QStringLiteral("chr1"), 150, QStringLiteral("exon")},
                 {QStringLiteral("chr1"), 220, QStringLiteral("coding-intron")}, {QStringLiteral("chr1"), 300, QStringLiteral("both")},
                 {QStringLiteral("chr2"), 150, QStringLiteral("chr2-out")}, {QStringLiteral("chr2"), 1000, QStringLiteral("chr2-exon")}})});
    show(kGene);
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("exon")}});
    recompute();
    EXPECT_EQ((QStringList{QStringLiteral("chr1:150 exon"), QStringLiteral("chr1:300 both"), QStringLiteral("chr2:1000 chr2-exon")}),
              rows());

    const QMap<QString, QStringList> expected = {
        {QStringLiteral("any"),
         {QStringLiteral("chr1:99 out"), QStringLiteral("chr1:150 exon"), QStringLiteral("chr1:220 coding-intron"),
          QStringLiteral("chr1:300 both"), QStringLiteral("chr2:150 chr2-out"), QStringLiteral("chr2:1000 chr2-exon")}},
        {QStringLiteral("gene"),
         {QStringLiteral("chr1:150 exon"), QStringLiteral("chr1:220 coding-intron"), QStringLiteral("chr1:300 both"),
          QStringLiteral("chr2:1000 chr2-exon")}},
        {QStringLiteral("intron"), {QStringLiteral("chr1:220 coding-intron"), QStringLiteral("chr1:300 both")}},
        {QStringLiteral("cds"), {QStringLiteral("chr1:150 exon"), QStringLiteral("chr2:1000 chr2-exon")}},
        {QStringLiteral("utr"), {QStringLiteral("chr1:300 both")}},
        {QStringLiteral("intergenic"), {QStringLiteral("chr1:99 out"), QStringLiteral("chr2:150 chr2-out")}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), it.key()}});
        recompute();
        EXPECT_EQ(it.value(), rows()) << it.key().toStdString();
    }
}

// Results that still answer the filters' parameters, the imported tracks
// and the genome are kept: the open writes nothing, down to the file's
// bytes.
TEST_F(VariationFilterControllerTest, ReattachingWithNothingChangedWritesNothing) {
    attach({vcf(numbered(QStringLiteral("chr1"), 1700, QStringLiteral("v")))});
    show(kRegion);
    const QStringList shown = rows();
    const QString path = session->dbi()->getDbiId();
    reopen();
    const QByteArray bytes = fileBytes(path);
    {
        session = loadSession(path);
        CommitRecorder recorder(session->dbi());
        GixOpStatusImpl os;
        controller.setSession(session.get(), os);
        EXPECT_EQ(QString(), os.getError());
        EXPECT_TRUE(recorder.commits.isEmpty());
        EXPECT_EQ(shown, rows());
    }
    reopen();
    EXPECT_TRUE(bytes == fileBytes(path));
}

// What changed decides what is computed again: the region filter alone for
// new region bounds, every filter for a replaced genome database.
TEST_F(VariationFilterControllerTest, ReattachRecomputesTheFiltersWhoseInputsChanged) {
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    const QString path = session->dbi()->getDbiId();
    reopen();
    storeParameters(path, QStringLiteral("SIMPLE_FILTER"), {{QStringLiteral("START_POS_PARAMETER"), 101}});
    {
        session = loadSession(path);
        CommitRecorder recorder(session->dbi());
        GixOpStatusImpl os;
        controller.setSession(session.get(), os);
        EXPECT_EQ(1, recorder.commits.size());
        show(kRegion);
        EXPECT_EQ(200, controller.getRowCount());
    }
    reopen();
    QFile genome(genomePath());
    ASSERT_TRUE(genome.open(QIODevice::ReadWrite));
    ASSERT_TRUE(genome.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    genome.close();
    session = loadSession(path);
    CommitRecorder recorder(session->dbi());
    GixOpStatusImpl os;
    controller.setSession(session.get(), os);
    EXPECT_EQ(2, recorder.commits.size());
}

// Another connection reading the session, or a file that cannot grow (a
// full disk), keeps the attach from writing: the error names the file and
// says why, and the view that could not be computed shows nothing rather
// than the results of other parameters.
TEST_F(VariationFilterControllerTest, AttachThatCannotWriteShowsNoRowsAndNamesTheFile) {
    struct Case {
        const char* name;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"a reader holds the file", QStringLiteral("open in another Morv window")},
        {"the file cannot grow", QStringLiteral("File too large")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
        const QString path = session->dbi()->getDbiId();
        reopen();
        storeParameters(path, QStringLiteral("SIMPLE_FILTER"), {{QStringLiteral("START_POS_PARAMETER"), 101}});
        sqlite3* reader = nullptr;
        rlimit sizeLimit{};
        getrlimit(RLIMIT_FSIZE, &sizeLimit);
        const rlimit unlimited = sizeLimit;
        if (c.reason.startsWith(QLatin1String("open"))) {
            ASSERT_EQ(SQLITE_OK,
                      sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr));
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM Meta", nullptr, nullptr, nullptr));
        } else {
            // The write then fails with EFBIG instead of killing the process.
            signal(SIGXFSZ, SIG_IGN);
            // No write beyond the first kilobyte of any file.
            sizeLimit.rlim_cur = 1024;
            setrlimit(RLIMIT_FSIZE, &sizeLimit);
        }

        session = loadSession(path);
        GixOpStatusImpl os;
        controller.setSession(session.get(), os);
        setrlimit(RLIMIT_FSIZE, &unlimited);
        signal(SIGXFSZ, SIG_DFL);
        sqlite3_close_v2(reader);
        EXPECT_TRUE(os.getError().contains(path)) << os.getError().toStdString();
        EXPECT_TRUE(os.getError().contains(c.reason)) << os.getError().toStdString();
        show(kRegion);
        EXPECT_FALSE(controller.hasCurrentResults());
        EXPECT_EQ(0, controller.getRowCount());
        show(kAll);
        EXPECT_TRUE(controller.hasCurrentResults());
        EXPECT_EQ(300, controller.getRowCount());
        reopen();
        QFile::remove(path);
    }
}

TEST_F(VariationFilterControllerTest, RecomputingLeavesOneDerivedTrackPerImportedTrackWithPassingVariants) {
    attach({vcf({{QStringLiteral("chr1"), 10, QStringLiteral("a")}, {QStringLiteral("chr2"), 500, QStringLiteral("b")},
                 {QStringLiteral("chr1"), 20, QStringLiteral("c")}}),
            vcf({{QStringLiteral("chr1"), 5, QStringLiteral("d")}})});
    show(kRegion);
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 0}, {QStringLiteral("END_POS_PARAMETER"), 100}});
    recompute();
    recompute();
    EXPECT_EQ((QStringList{QStringLiteral("chr1:10 a"), QStringLiteral("chr1:20 c"), QStringLiteral("chr1:5 d")}), rows());
    EXPECT_EQ(2, tableFilters().filter(QStringLiteral("SIMPLE_FILTER")).size());
    // Three imported tracks, two region tracks and three of the gene filter
    // ("Any") from the attach; removed tracks leave no object behind.
    GixOpStatusImpl os;
    EXPECT_EQ(8, session->dbi()->getObjectDbi()->countObjectsOfType(GixDataTypes::VariantTrack, os));

    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 1000}, {QStringLiteral("END_POS_PARAMETER"), 2000}});
    recompute();
    EXPECT_EQ(0, controller.getRowCount());
    EXPECT_EQ(QStringList(), tableFilters().filter(QStringLiteral("SIMPLE_FILTER")));
    EXPECT_EQ(6, session->dbi()->getObjectDbi()->countObjectsOfType(GixDataTypes::VariantTrack, os));
}

// The old tracks go and the new ones come in one transaction, with the
// note of what they answer.
TEST_F(VariationFilterControllerTest, RecomputedFilterIsStoredInOneCommit) {
    attach({vcf(numbered(QStringLiteral("chr1"), 1700, QStringLiteral("v")))});
    show(kRegion);
    CommitRecorder recorder(session->dbi());
    recompute();
    // Meta: the results' note and the parameters.
    const QList<QMap<QString, int>> expected = {{{QStringLiteral("Meta"), 2},
                                                 {QStringLiteral("Object"), 1},
                                                 {QStringLiteral("VariantTrack"), 1},
                                                 {QStringLiteral("Variant"), 1700},
                                                 {QStringLiteral("FilteredVariantTrack"), 1}}};
    EXPECT_EQ(expected, recorder.commits);
    EXPECT_EQ(1700, controller.getRowCount());
}

// Two filters store results ("All" has none of its own): 40,000 variants
// are filtered.
TEST_F(VariationFilterControllerTest, ProgressHookHearsTheShareDoneEvery8192Variants) {
    QList<int> heard;
    controller.setProgressHook([this, &heard](int percent) {
        EXPECT_TRUE(controller.isComputing());
        EXPECT_EQ(0, controller.getRowCount());
        heard.append(percent);
    });
    attach({vcf(numbered(QStringLiteral("chr1"), 12000, QStringLiteral("a"))),
            vcf(numbered(QStringLiteral("chr2"), 8000, QStringLiteral("b")))});
    EXPECT_EQ((QList<int>{0, 20, 40, 61, 81}), heard);
    EXPECT_FALSE(controller.isComputing());
    EXPECT_EQ(20000, controller.getRowCount());
}

// A session closed while the progress hook runs stops the computation: the
// recomputed filter keeps the results of the attach, and nothing reaches the
// closed session afterwards.
TEST_F(VariationFilterControllerTest, SessionClosedDuringAComputationStopsItAndKeepsTheEarlierResults) {
    attach({vcf(numbered(QStringLiteral("chr1"), 20000, QStringLiteral("v")))});
    const QString path = dir.filePath(QStringLiteral("session.morvs"));
    show(kRegion);
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 0}, {QStringLiteral("END_POS_PARAMETER"), 100}});
    LogRecorder log;
    controller.setProgressHook([this](int percent) {
        if (percent > 0) {
            session.reset();
        }
    });
    GixOpStatusImpl os;
    controller.recomputeCurrentFilter(os);
    EXPECT_TRUE(os.isCanceled());
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(nullptr, session);
    EXPECT_FALSE(controller.isComputing());
    EXPECT_EQ(0, controller.getRowCount());
    controller.recomputeCurrentFilter(os);
    EXPECT_EQ(QStringList(), log.recoveryChecks());

    session = loadSession(path);
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(20000, storedVariants(QStringLiteral("SIMPLE_FILTER")));
    EXPECT_EQ((QStringList{QStringLiteral("initial_track"), QStringLiteral("GENE_FILTER"),
                           QStringLiteral("SIMPLE_FILTER")}),
              tableFilters());
}

// From inside the hook only a detach is allowed.
TEST_F(VariationFilterControllerTest, ComputationRefusesToStartAnotherFromItsProgressHook) {
    attach({vcf(numbered(QStringLiteral("chr1"), 10000, QStringLiteral("v")))});
    show(kRegion);
    LogRecorder log;
    bool called = false;
    controller.setProgressHook([this, &called](int percent) {
        if (percent == 0 || called) {
            return;
        }
        called = true;
        GixOpStatusImpl nested;
        controller.setSession(session.get(), nested);
        controller.recomputeCurrentFilter(nested);
        // Noted, and shown once the computation is done.
        controller.setCurrentFilter(kGene, nested);
    });
    recompute();
    EXPECT_TRUE(called);
    EXPECT_EQ(2, log.recoveryChecks().filter(QStringLiteral("Variation filters are being computed")).size());
    EXPECT_EQ(filterRegistry.getFilter(kGene), controller.getCurrentFilter());
    EXPECT_EQ(10000, controller.getRowCount());
}


// A display name is for the eyes: the filters go by their ids.
TEST_F(VariationFilterControllerTest, UnknownFilterNameLeavesTheCurrentFilter) {
    LogRecorder log;
    GixOpStatusImpl os;
    VariationFilter* before = controller.getCurrentFilter();
    controller.setCurrentFilter(QStringLiteral("Nothing"), os);
    controller.setCurrentFilter(QStringLiteral("Gene filter"), os);
    EXPECT_EQ(before, controller.getCurrentFilter());
    EXPECT_EQ(2, log.recoveryChecks().filter(QStringLiteral("No filter with the name found")).size());
    show(kGene);
    EXPECT_EQ(kGene, controller.getCurrentFilterId());
    EXPECT_EQ(QStringLiteral("Gene filter"), controller.getCurrentFilterDisplayName());
}

TEST_F(VariationFilterControllerTest, ClosedSessionGivesNoRowsAndIsNeverReadAgain) {
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    EXPECT_EQ(300, controller.getRowCount());
    session.reset();

    LogRecorder log;
    GixOpStatusImpl os;
    EXPECT_EQ(0, controller.getRowCount());
    EXPECT_EQ(QString(), controller.getVariant(250, os).publicId);
    EXPECT_TRUE(controller.getTrack(0).id.isEmpty());
    controller.recomputeCurrentFilter(os);
    controller.setCurrentFilter(kRegion, os);
    EXPECT_EQ(0, controller.getRowCount());
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(QStringList(), log.texts());
    EXPECT_EQ(QString(), controller.getData(0, 0));
    EXPECT_EQ(1, log.recoveryChecks().filter(QStringLiteral("Row index is invalid!")).size());
}

// One read of the cache-window cases: the row and whether it misses the
// cache.
struct Read {
    int row;
    bool misses;
};

struct WindowCase {
    const char* name;
    QList<int> trackSizes;
    QList<Read> reads;
};

// Rows are numbered over the tracks in table order; each file holds one
// track, whose variants are called t<track>v<index>.
TEST_F(VariationFilterControllerTest, RowsAreReadThroughWindowsOf200AndACacheOfAbout800) {
    const std::vector<WindowCase> cases = {
        {"the refresh loads 0-199; a forward miss at 500 loads 500-699, a backward one at 499 loads 300-499",
         {1000},
         {{0, false}, {199, false}, {500, true}, {699, false}, {499, true}, {300, false}, {299, true}}},
        {"exactly 800 rows evict nothing; a window past 800 first drops the 400 oldest insertions",
         {1000},
         {{300, true}, {600, true}, {800, true}, {999, false}, {0, false},
          // Drops 0-199 and 300-499, then loads 51-250.
          {250, true}, {51, false}, {600, false}, {999, false}, {300, true},
          // Drops 600-999, then loads 0-50 only.
          {50, true}, {0, false}, {499, false}, {600, true}}},
        {"windows stop at the last row and at row 0, and an eviction may split a window",
         {1000},
         {{900, true}, {999, false}, {899, true}, {700, false}, {699, true}, {500, false},
          // Drops 0-199, 900-999 and 700-799, then loads 1-200.
          {200, true}, {1, false}, {0, true}, {850, false}, {750, true}}},
        {"windows run across tracks and stop at the last row",
         {150, 100, 300},
         {{149, false}, {150, false}, {199, false}, {200, true}, {249, false}, {250, false}, {399, false}, {400, true},
          {549, false}, {100, false}, {0, false}}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> files;
        QStringList ids;
        for (int track = 0; track < c.trackSizes.size(); track++) {
            const QString prefix = QStringLiteral("t%1v").arg(track);
            files.append(vcf(numbered(QStringLiteral("chr1"), c.trackSizes.at(track), prefix)));
            for (int i = 0; i < c.trackSizes.at(track); i++) {
                ids.append(prefix + QString::number(i));
            }
        }
        session.reset();
        QFile::remove(dir.filePath(QStringLiteral("session.morvs")));
        attach(files);
        ASSERT_EQ(ids.size(), controller.getRowCount());
        for (const Read& read : c.reads) {
            LogRecorder log;
            EXPECT_EQ(ids.at(read.row), controller.getVariant(read.row).publicId) << read.row;
            const QStringList misses = log.texts().filter(QStringLiteral("Updating cache of SNP filter for row = "));
            EXPECT_EQ(read.misses ? QStringList{QStringLiteral("Updating cache of SNP filter for row = %1").arg(read.row)}
                                  : QStringList(),
                      misses)
                << read.row;
        }
    }
}

// Ties keep the table order, and a reversed order reverses them too.
TEST_F(VariationFilterControllerTest, SortedRowsFollowTheKeyAndKeepTheirChromosomes) {
    attach(searchFixture());
    struct Case {
        std::optional<GixVariantSortKey> key;
        bool descending;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        // A position is one on its chromosome, in the genome's order.
        {GixVariantSortKey::StartPos,
         false,
         {"chr1:5 rs5", "chr1:150 dup", "chr1:150 rs150", "chr1:300 rs300", "chr1:600 rs600", "chr1:601 rs601",
          "chr2:20 rs20", "chr2:150 dup"}},
        {GixVariantSortKey::StartPos,
         true,
         {"chr2:150 dup", "chr2:20 rs20", "chr1:601 rs601", "chr1:600 rs600", "chr1:300 rs300", "chr1:150 rs150",
          "chr1:150 dup", "chr1:5 rs5"}},
        {GixVariantSortKey::PublicId,
         false,
         {"chr1:150 dup", "chr2:150 dup", "chr1:150 rs150", "chr2:20 rs20", "chr1:300 rs300", "chr1:5 rs5",
          "chr1:600 rs600", "chr1:601 rs601"}},
        {GixVariantSortKey::TrackRank,
         true,
         {"chr2:20 rs20", "chr2:150 dup", "chr1:5 rs5", "chr1:150 rs150", "chr1:600 rs600", "chr1:300 rs300",
          "chr1:150 dup", "chr1:601 rs601"}},
        {std::nullopt,
         true,
         {"chr1:601 rs601", "chr1:150 dup", "chr1:300 rs300", "chr1:600 rs600", "chr1:150 rs150", "chr1:5 rs5",
          "chr2:150 dup", "chr2:20 rs20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.first().toStdString());
        GixOpStatusImpl os;
        controller.setSortOrder(c.key, c.descending, os);
        EXPECT_EQ(QString(), os.getError());
        EXPECT_EQ(c.rows, rows());
    }
    // The order stays for the next view.
    GixOpStatusImpl os;
    controller.setSortOrder(GixVariantSortKey::StartPos, false, os);
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 100}, {QStringLiteral("END_POS_PARAMETER"), 300}});
    show(kRegion);
    recompute();
    EXPECT_EQ((QStringList{"chr1:150 dup", "chr1:150 rs150", "chr1:300 rs300", "chr2:150 dup"}), rows());
}

TEST_F(VariationFilterControllerTest, SearchFindsPositionsIdsAndGenesInTheViewsOrder) {
    using Kind = VariationFilterController::SearchResult::Kind;
    attach(searchFixture());
    struct Case {
        QString text;
        Kind kind;
        // The rows found, as rows() shows them.
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"dup", Kind::PublicId, {"chr1:150 dup", "chr2:150 dup"}},
        {"150", Kind::Position, {"chr1:150 dup", "chr1:150 rs150", "chr2:150 dup"}},
        // The first position at or after the one asked for.
        {"chr2:21", Kind::Position, {"chr2:150 dup"}},
        {" CHR1:1,51 ", Kind::Position, {"chr1:300 rs300"}},
        {"chr1:602", Kind::NotFound, {}},
        // chr3 is no chromosome of the view: no position, nor an id.
        {"chr3:5", Kind::NotFound, {}},
        {"RS5", Kind::NotFound, {}},
        {"GENEB", Kind::Gene, {"chr1:300 rs300", "chr1:600 rs600"}},
        {"GENED", Kind::Gene, {}},
        {"", Kind::NotFound, {}},
    };
    for (const bool sorted : {false, true}) {
        GixOpStatusImpl sortStatus;
        controller.setSortOrder(sorted ? std::optional(GixVariantSortKey::StartPos) : std::nullopt, true,
                                sortStatus);
        const QStringList shown = rows();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString() + (sorted ? " sorted" : ""));
            GixOpStatusImpl os;
            const VariationFilterController::SearchResult result = controller.search(c.text, os);
            EXPECT_EQ(QString(), os.getError());
            EXPECT_EQ(c.kind, result.kind);
            QStringList found;
            for (int i = 1; i < result.rows.size(); i++) {
                EXPECT_LT(result.rows.at(i - 1), result.rows.at(i));
            }
            for (int row : result.rows) {
                found.append(shown.value(row));
            }
            std::sort(found.begin(), found.end());
            EXPECT_EQ(c.found, found);
        }
    }
    GixOpStatusImpl os;
    const VariationFilterController::SearchResult gene = controller.search(QStringLiteral("GENEB"), os);
    EXPECT_EQ(QStringLiteral("chr1"), gene.chromosome);
    EXPECT_EQ(300, gene.firstPosition);
    EXPECT_EQ(600, gene.lastPosition);
    // A gene on a chromosome without SNPs in the view is still told.
    const VariationFilterController::SearchResult other = controller.search(QStringLiteral("GENED"), os);
    EXPECT_EQ(QStringLiteral("chr2"), other.chromosome);
}

// The imported tracks are indexed at the attach, a filter's tracks at the
// first search of its view: computing a filter's results never pays for
// indexes.
TEST_F(VariationFilterControllerTest, SearchIndexesComeWithTheAttachAndTheFirstSearchOfAView) {
    attach(searchFixture());
    const auto indexedTracks = [this] {
        GixOpStatusImpl os;
        int indexed = 0;
        GixVariantDbi* variants = session->dbi()->getVariantDbi();
        std::unique_ptr<GixDbiIterator<GixVariantTrack>> all = variants->getVariantTracks(os);
        while (all->hasNext()) {
            indexed += variants->hasSearchIndexes(all->next().id, os) ? 1 : 0;
        }
        return indexed;
    };
    // Two imported tracks; the region and gene filters stored two each.
    EXPECT_EQ(2, indexedTracks());
    show(kRegion);
    GixOpStatusImpl os;
    controller.search(QStringLiteral("dup"), os);
    EXPECT_EQ(4, indexedTracks());
    controller.search(QStringLiteral("rs5"), os);
    EXPECT_EQ(4, indexedTracks());
    EXPECT_EQ(QString(), os.getError());
}

// A session whose imported tracks cannot be read is reported, and no view
// shows rows that could not be checked against them.
TEST_F(VariationFilterControllerTest, UnreadableImportedTracksShowNoView) {
    attach({vcf(numbered(QStringLiteral("chr1"), 30, QStringLiteral("v")))});
    show(kRegion);
    const QString path = session->dbi()->getDbiId();
    reopen();
    sqlite3* handle = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(path).constData(), &handle));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(handle, "INSERT INTO FilteredVariantTrack VALUES(999, 'initial_track')", nullptr,
                                      nullptr, nullptr));
    sqlite3_close(handle);
    session = loadSession(path);
    GixOpStatusImpl os;
    controller.setSession(session.get(), os);
    EXPECT_TRUE(os.getError().contains(path)) << os.getError().toStdString();
    for (const QString& name : {kRegion, kAll, kGene}) {
        show(name);
        EXPECT_FALSE(controller.hasCurrentResults()) << name.toStdString();
        EXPECT_EQ(0, controller.getRowCount()) << name.toStdString();
    }
}

// The parameters stored with a session's results win over those the
// filters hold from another session: reopening shows, and computes, nothing new.
TEST_F(VariationFilterControllerTest, SessionKeepsItsFilterAndParameters) {
    attach(searchFixture());
    const QString path = session->dbi()->getDbiId();
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 100}, {QStringLiteral("END_POS_PARAMETER"), 300}});
    show(kRegion);
    recompute();
    const QStringList shown = rows();
    reopen();
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 0}});
    show(kAll);
    session = loadSession(path);
    CommitRecorder recorder(session->dbi());
    GixOpStatusImpl os;
    controller.setSession(session.get(), os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_TRUE(recorder.commits.isEmpty());
    EXPECT_EQ(kRegion, controller.getCurrentFilterId());
    EXPECT_EQ(100, filterRegistry.getFilter(kRegion)->getParameters().value(QStringLiteral("START_POS_PARAMETER")));
    EXPECT_EQ(shown, rows());
}

// A session stored the gene filter's location as its label before it
// stored words. Such a session opens with its location and its results,
// which answer it as they did: the open writes nothing, and the next
// computation stores the word.
TEST_F(VariationFilterControllerTest, SessionStoringFormerLabelsOpensWithItsParametersAndResults) {
    attach({vcf({{QStringLiteral("chr1"), 99, QStringLiteral("out")}, {QStringLiteral("chr1"), 150, QStringLiteral("exon")},
                 {QStringLiteral("chr1"), 220, QStringLiteral("intron")}})});
    show(kGene);
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("intron")}});
    recompute();
    const QStringList introns = {QStringLiteral("chr1:220 intron")};
    ASSERT_EQ(introns, rows());
    const QString path = session->dbi()->getDbiId();
    reopen();
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(path).constData(), &handle));
        EXPECT_EQ(SQLITE_OK,
                  sqlite3_exec(handle,
                               "UPDATE Meta SET value = replace(value, 'LOCATION_PARAMETER=intron', "
                               "'LOCATION_PARAMETER=Intron') WHERE name IN ('morv-filter-parameters:GENE_FILTER', "
                               "'morv-filter-results:GENE_FILTER')",
                               nullptr, nullptr, nullptr));
        EXPECT_EQ(2, sqlite3_changes(handle));
        sqlite3_close(handle);
    }
    // As after another session.
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("any")}});
    show(kAll);

    session = loadSession(path);
    {
        GixOpStatusImpl readStatus;
        ASSERT_EQ(QStringLiteral("LOCATION_PARAMETER=Intron"),
                  session->dbi()->getProperty(QStringLiteral("morv-filter-parameters:GENE_FILTER"), QString(),
                                              readStatus));
    }
    {
        CommitRecorder recorder(session->dbi());
        GixOpStatusImpl os;
        controller.setSession(session.get(), os);
        EXPECT_EQ(QString(), os.getError());
        EXPECT_TRUE(recorder.commits.isEmpty());
    }
    EXPECT_EQ(kGene, controller.getCurrentFilterId());
    EXPECT_EQ(QStringLiteral("intron"), static_cast<GeneFilter*>(filterRegistry.getFilter(kGene))->getLocation());
    EXPECT_TRUE(controller.hasCurrentResults());
    EXPECT_EQ(introns, rows());

    recompute();
    EXPECT_EQ(introns, rows());
    GixOpStatusImpl os;
    EXPECT_EQ(QStringLiteral("LOCATION_PARAMETER=intron"),
              session->dbi()->getProperty(QStringLiteral("morv-filter-parameters:GENE_FILTER"), QString(), os));
    const QString note = session->dbi()->getProperty(QStringLiteral("morv-filter-results:GENE_FILTER"), QString(), os);
    EXPECT_TRUE(note.contains(QStringLiteral("parameters LOCATION_PARAMETER=intron;"))) << note.toStdString();
    EXPECT_EQ(QString(), os.getError());
}

// What a session stores is the same in every language: written while the
// labels are shown in Spanish, it opens as it was with them in English.
TEST_F(VariationFilterControllerTest, SessionWrittenInOneLanguageOpensInAnother) {
    QString path;
    QStringList shown;
    {
        const ScopedTranslator spanish(
            {{"Gix::GeneFilter", "Exon", QStringLiteral("Exón")},
             {"Gix::VariationFilterRegistry", "Gene filter", QStringLiteral("Filtro de genes")}});
        attach({vcf({{QStringLiteral("chr1"), 99, QStringLiteral("out")},
                     {QStringLiteral("chr1"), 150, QStringLiteral("exon")}})});
        show(kGene);
        setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("exon")}});
        recompute();
        EXPECT_EQ(QStringLiteral("Filtro de genes"), controller.getCurrentFilterDisplayName());
        shown = rows();
        EXPECT_EQ(QStringList{QStringLiteral("chr1:150 exon")}, shown);
        path = session->dbi()->getDbiId();
        reopen();
    }
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("any")}});
    show(kAll);
    session = loadSession(path);
    CommitRecorder recorder(session->dbi());
    GixOpStatusImpl os;
    controller.setSession(session.get(), os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_TRUE(recorder.commits.isEmpty());
    EXPECT_EQ(QStringLiteral("Gene filter"), controller.getCurrentFilterDisplayName());
    EXPECT_EQ(QStringLiteral("exon"), static_cast<GeneFilter*>(filterRegistry.getFilter(kGene))->getLocation());
    EXPECT_EQ(shown, rows());
}

// Each SNP file has its own track per chromosome: a gene's SNPs and a
// sort by position take the tracks of every file on the chromosome, in
// the genome's order of chromosomes (chr1, chr2) whatever the files'.
TEST_F(VariationFilterControllerTest, TwoFilesAreSearchedAndSortedAsOne) {
    attach({vcf({{QStringLiteral("chr2"), 50, QStringLiteral("x2a")},
                 {QStringLiteral("chr1"), 599, QStringLiteral("x1b")},
                 {QStringLiteral("chr1"), 310, QStringLiteral("x1a")}}),
            vcf({{QStringLiteral("chr1"), 320, QStringLiteral("y1a")},
                 {QStringLiteral("chr2"), 10, QStringLiteral("y2a")},
                 {QStringLiteral("chr1"), 700, QStringLiteral("y1b")}})});
    const QStringList positionOrder = {"chr1:310 x1a", "chr1:320 y1a", "chr1:599 x1b",
                                       "chr1:700 y1b", "chr2:10 y2a",  "chr2:50 x2a"};
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "table order");
        GixOpStatusImpl os;
        controller.setSortOrder(sorted ? std::optional(GixVariantSortKey::StartPos) : std::nullopt, false, os);
        const QStringList shown = rows();
        if (sorted) {
            EXPECT_EQ(positionOrder, shown);
        }
        // GENEB spans chr1:300-600.
        const VariationFilterController::SearchResult gene = controller.search(QStringLiteral("GENEB"), os);
        EXPECT_EQ(QString(), os.getError());
        QStringList found;
        for (int row : gene.rows) {
            found.append(shown.value(row));
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ((QStringList{"chr1:310 x1a", "chr1:320 y1a", "chr1:599 x1b"}), found);
    }
}

// An earlier Morv computes every filter anew at each open, with its own
// parameters, and knows nothing of the note that says what the results
// answer: results it rewrote are computed again, not shown under the note.
TEST_F(VariationFilterControllerTest, ResultsAnotherProgramRewroteAreComputedAgain) {
    attach({vcf({{QStringLiteral("chr1"), 99, QStringLiteral("out")}, {QStringLiteral("chr1"), 150, QStringLiteral("exon")},
                 {QStringLiteral("chr1"), 220, QStringLiteral("intron")}})});
    show(kGene);
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("intron")}});
    recompute();
    const QStringList introns = {QStringLiteral("chr1:220 intron")};
    ASSERT_EQ(introns, rows());
    const QString path = session->dbi()->getDbiId();
    reopen();
    {
        // As the earlier Morv writes the results of "Any": the same tracks
        // copied under the filter's name.
        session = loadSession(path);
        GixOpStatusImpl os;
        GixVariantDbi* variants = session->dbi()->getVariantDbi();
        FilterTableDbi* table = session->dbi()->getFilterTableDbi();
        FilterTableUtils::removeFilteredTracks(QStringLiteral("GENE_FILTER"), table, variants, os);
        for (const GixVariantTrack& initial : FilterTableUtils::getInitialTracks(table, variants, os)) {
            QList<GixVariant> all;
            std::unique_ptr<GixDbiIterator<GixVariant>> read = variants->getVariants(initial.id, GixRegion::whole(), os);
            while (read->hasNext()) {
                all.append(read->next());
            }
            GixVariantTrack copy;
            copy.sequence = initial.sequence;
            BufferedDbiIterator<GixVariant> written(all);
            variants->createVariantTrack(copy, written, QString(), os);
            table->addFilteredTrack(FilteredVariantTrack(copy.id, QByteArrayLiteral("GENE_FILTER")), os);
        }
        ASSERT_EQ(QString(), os.getError());
        EXPECT_EQ(3, storedVariants(QStringLiteral("GENE_FILTER")));
        session.reset();
    }
    session = loadSession(path);
    GixOpStatusImpl os;
    controller.setSession(session.get(), os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(kGene, controller.getCurrentFilterId());
    EXPECT_EQ(introns, rows());
    EXPECT_EQ(1, storedVariants(QStringLiteral("GENE_FILTER")));
}

} // namespace
} // namespace Gix
