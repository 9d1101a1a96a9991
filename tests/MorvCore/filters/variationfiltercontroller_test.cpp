#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <atomic>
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
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/view/variantsearch.h"
#include "MorvCore/view/variantview.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "filterstest.h"
#include "support/gatedfilter.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedtaskscheduler.h"
#include "support/scopedtranslator.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// The filters' ids.
const QString kAll = QStringLiteral("all");
const QString kRegion = QStringLiteral("region");
const QString kGene = QStringLiteral("gene");
const QString kGated = QStringLiteral("gated");

// `count` variants on `chromosome` at positions 1, 2 ... with the ids
// <prefix>0, <prefix>1 ...
QList<SnpLine> numbered(const QString& chromosome, int count, const QString& prefix) {
    QList<SnpLine> lines;
    for (int i = 0; i < count; i++) {
        // Ids count from 0 but positions from 1, so v0 sits at position 1. With 300 variants, a
        // region starting at 101 keeps v100 to v299, which is 200 rows.
        lines.append({chromosome, i + 1, prefix + QString::number(i)});
    }
    return lines;
}

// Each table write seen by SQLite, grouped by the transaction that committed
// it: for each commit with inserts, the number of inserted rows by table.
class CommitRecorder {
public:
    // The downcast is unchecked, so the dbi must be an SQLite one. SQLite keeps one update hook
    // and one commit hook per connection, so a second recorder on the same session would replace
    // the first.
    explicit CommitRecorder(GixDbi* dbi)
        : handle(static_cast<SQLiteDbi*>(dbi)->getConnection()->handle) {
        sqlite3_update_hook(handle, &CommitRecorder::onUpdate, this);
        sqlite3_commit_hook(handle, &CommitRecorder::onCommit, this);
    }
    // Unhooks while the connection is still open, so a recorder has to go out of scope before its
    // session is closed. Tests that close the session themselves put the recorder in an inner
    // block for this reason.
    ~CommitRecorder() {
        sqlite3_update_hook(handle, nullptr, nullptr);
        sqlite3_commit_hook(handle, nullptr, nullptr);
    }

    // One entry per committed transaction that inserted rows, oldest first. The size therefore
    // counts writing transactions, and each map tells how many rows went into which table.
    QList<QMap<QString, int>> commits;

private:
    static void onUpdate(void* self, int operation, const char*, const char* table, sqlite3_int64) {
        // Deletes and updates are not counted. Replacing a filter's tracks therefore shows only
        // the rows that came in, not those that went.
        if (operation == SQLITE_INSERT) {
            static_cast<CommitRecorder*>(self)->pending[QLatin1String(table)]++;
        }
    }
    static int onCommit(void* self) {
        CommitRecorder* recorder = static_cast<CommitRecorder*>(self);
        // A commit without inserts adds no entry, so an empty list alone does not prove that the
        // file stayed untouched.
        if (!recorder->pending.isEmpty()) {
            recorder->commits.append(recorder->pending);
        }
        recorder->pending.clear();
        // Zero lets the commit go ahead; any other value would make SQLite turn it into a
        // rollback.
        return 0;
    }

    // Borrowed from the session's connection, which opens and closes it.
    sqlite3* handle;
    QMap<QString, int> pending;
};

class VariationFilterControllerTest : public FiltersTest {
protected:
    VariationFilterControllerTest() {
        QObject::connect(&controller, &VariationFilterController::failed,
                         [this](const QString&, const QString& error) { errors.append(error); });
        QObject::connect(&controller, &VariationFilterController::searchFinished,
                         [this](const QString&, const VariantSearchResult& result) { searched = result; });
    }

    // Runs the event loop until the controller's task is done and the
    // scheduler has let go of it.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while ((controller.getActivity() != VariationFilterController::Activity::None ||
                !tasks.scheduler().getTopLevelTasks().isEmpty()) &&
               clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_EQ(VariationFilterController::Activity::None, controller.getActivity());
    }
    // Attaches a session made of `vcfFiles` with the filters' current
    // parameters.
    void attach(const QList<QByteArray>& vcfFiles) {
        session = loadSession(createSession(QStringLiteral("session.morvs"), vcfFiles));
        ASSERT_NE(nullptr, session);
        open();
    }
    void open() {
        errors.clear();
        controller.setSession(session.get());
        settle();
    }

    void setParameters(const QString& filterId, const QVariantMap& parameters) {
        filterRegistry.getFilter(filterId)->setParameters(parameters);
    }

    void show(const QString& filterId) {
        controller.setCurrentFilter(filterId);
        settle();
        EXPECT_EQ(QStringList(), errors);
    }

    void recompute() {
        controller.recomputeFilter(controller.getCurrentFilter());
        settle();
        EXPECT_EQ(QStringList(), errors);
    }

    void sort(const QString& column, bool descending) {
        controller.setSortOrder(column, descending);
        settle();
        EXPECT_EQ(QStringList(), errors);
    }

    VariantSearchResult search(const QString& text) {
        searched = VariantSearchResult();
        controller.search(text);
        settle();
        return searched;
    }

    qint64 rowCount() const { return controller.getView() == nullptr ? 0 : controller.getView()->rowCount(); }

    // Every row as "chromosome:position id", in row order.
    QStringList rows() {
        QStringList result;
        const std::shared_ptr<const VariantView> view = controller.getView();
        if (view == nullptr) {
            return result;
        }
        GixOpStatusImpl os;
        view->readRows(
            0, view->rowCount(),
            [&result](qint64, const VariantRow& row) {
                result.append(
                    QStringLiteral("%1:%2 %3").arg(row.chromosome).arg(row.variant.startPos).arg(row.variant.publicId));
                return true;
            },
            os);
        EXPECT_EQ(QString(), os.getError());
        return result;
    }

    // The filter names of the session's filtered-track table, in table order.
    QStringList tableFilters() {
        QStringList filters;
        GixOpStatusImpl os;
        std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> table = session->dbi()->getFilterTableDbi()->getFilteredTracks(os);
        while (table->hasNext()) {
            // Keeps duplicates: a filter with two derived tracks is listed twice, which lets
            // callers count tracks by filtering this list.
            filters.append(QString::fromLatin1(table->next().filter));
        }
        return filters;
    }

    // The variants stored for `filterName` in the session database.
    qint64 storedVariants(const QString& filterName) {
        // Goes to the database past the controller, so it tells what was saved even when no view
        // has been attached to the session.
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

    // Lets go of the session and its files, once the tasks reading them
    // have unwound.
    void reopen() {
        controller.detachSession();
        settle();
        session.reset();
    }

    // As a session whose parameters were changed by another Morv that did
    // not compute their results: the next attach takes them.
    static void storeParameters(const QString& path, const QString& filterName, const QVariantMap& parameters) {
        GixOpStatusImpl os;
        GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), path), false, os);
        ASSERT_EQ(QString(), os.getError());
        connection.dbi->setProperty(QLatin1String(SessionFilterState::kParametersPropertyPrefix) + filterName,
                                    SessionFilterState::encodeParameters(parameters), os);
        ASSERT_EQ(QString(), os.getError());
    }

    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Registers a filter whose computation waits at the gate, under "gated".
    std::shared_ptr<GatedFilter::Gate> registerGatedFilter() {
        auto gate = std::make_shared<GatedFilter::Gate>();
        EXPECT_EQ(nullptr, filterRegistry.registerFilter(kGated, std::make_unique<GatedFilter>(gate)));
        return gate;
    }
    // Runs the event loop until the gated filter's run waits at its gate;
    // the ticks of a 5 ms timer meanwhile, which a busy GUI thread would
    // hold back.
    int waitAtGate(const GatedFilter::Gate& gate, int waiting = 1) {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ticks++; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        while ((gate.waiting < waiting || ticks < 10) && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_EQ(waiting, gate.waiting.load());
        return ticks;
    }

    // Two files, chr1 out of position order, ids repeated across them.
    static QList<QByteArray> searchFixture() {
        // Eight variants in two tracks. Position 150 occurs three times and the id dup twice, once
        // per chromosome, which gives the sort cases ties and the searches more than one hit.
        return {vcf({{QStringLiteral("chr1"), 601, QStringLiteral("rs601")},
                     {QStringLiteral("chr1"), 150, QStringLiteral("dup")},
                     {QStringLiteral("chr1"), 300, QStringLiteral("rs300")},
                     {QStringLiteral("chr1"), 600, QStringLiteral("rs600")},
                     {QStringLiteral("chr1"), 150, QStringLiteral("rs150")},
                     {QStringLiteral("chr1"), 5, QStringLiteral("rs5")}}),
                vcf({{QStringLiteral("chr2"), 150, QStringLiteral("dup")},
                     {QStringLiteral("chr2"), 20, QStringLiteral("rs20")}})};
    }

    ScopedUserSettings settings;
    ScopedTaskScheduler tasks;
    VariationFilterController controller{&filterRegistry};
    std::unique_ptr<Session> session;
    QStringList errors;
    VariantSearchResult searched;
};

TEST_F(VariationFilterControllerTest, AllViewShowsTheVariantsOfEveryImportedFile) {
    attach({vcf({{QStringLiteral("chr1"), 5, QStringLiteral("f1a")}, {QStringLiteral("chr2"), 6, QStringLiteral("f1b")},
                 {QStringLiteral("chr1"), 7, QStringLiteral("f1c")}}),
            vcf({{QStringLiteral("chr2"), 8, QStringLiteral("f2a")}}),
            vcf({{QStringLiteral("chr1"), 9, QStringLiteral("f3a")}, {QStringLiteral("chr1"), 10, QStringLiteral("f3b")}})});
    EXPECT_EQ(filterRegistry.getFilter(kAll), controller.getCurrentFilter());
    EXPECT_EQ((QStringList{QStringLiteral("chr1:5 f1a"), QStringLiteral("chr1:7 f1c"), QStringLiteral("chr2:6 f1b"),
                           QStringLiteral("chr2:8 f2a"), QStringLiteral("chr1:9 f3a"), QStringLiteral("chr1:10 f3b")}),
              rows());
    EXPECT_EQ(6, controller.getSessionVariantCount());
}

// chr1:220 lies in an intron of GENEA inside its coding region; chr1:300 in
// an intron of GENEA and in GENEB's first exon, before GENEB's coding
// region; chr2:150 lies where chr1 has GENEA but chr2 has no gene.
TEST_F(VariationFilterControllerTest, GeneFilterViewsFollowTheLocationOnEachChromosome) {
    attach({vcf({{QStringLiteral("chr1"), 99, QStringLiteral("out")}, {QStringLiteral("chr1"), 150, QStringLiteral("exon")},
                 {QStringLiteral("chr1"), 220, QStringLiteral("coding-intron")}, {QStringLiteral("chr1"), 300, QStringLiteral("both")},
                 {QStringLiteral("chr2"), 150, QStringLiteral("chr2-out")}, {QStringLiteral("chr2"), 1000, QStringLiteral("chr2-exon")}})});
    show(kGene);
    const QMap<QString, QStringList> expected = {
        {QStringLiteral("exon"),
         {QStringLiteral("chr1:150 exon"), QStringLiteral("chr1:300 both"), QStringLiteral("chr2:1000 chr2-exon")}},
        {QStringLiteral("intron"), {QStringLiteral("chr1:220 coding-intron"), QStringLiteral("chr1:300 both")}},
        {QStringLiteral("utr"), {QStringLiteral("chr1:300 both")}},
        {QStringLiteral("intergenic"), {QStringLiteral("chr1:99 out"), QStringLiteral("chr2:150 chr2-out")}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), it.key()}});
        recompute();
        EXPECT_EQ(it.value(), rows()) << it.key().toStdString();
    }
}

// A session opens computing the filter it shows, no other: another filter
// is computed when it is first chosen, and once only.
TEST_F(VariationFilterControllerTest, OnlyTheFilterShownIsComputed) {
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    EXPECT_EQ(QStringList{QStringLiteral("initial_track")}, tableFilters());
    show(kRegion);
    EXPECT_EQ((QStringList{QStringLiteral("initial_track"), QStringLiteral("SIMPLE_FILTER")}), tableFilters());
    EXPECT_EQ(300, rowCount());
    const QString path = session->dbi()->getDbiId();
    show(kAll);
    const QByteArray bytes = fileBytes(path);
    CommitRecorder recorder(session->dbi());
    show(kRegion);
    // Only the filter shown last is noted.
    EXPECT_EQ(1, recorder.commits.size());
    EXPECT_EQ(300, rowCount());
}

// Results that still answer the filter's parameters, the imported tracks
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
        open();
        EXPECT_EQ(QStringList(), errors);
        EXPECT_TRUE(recorder.commits.isEmpty());
        EXPECT_EQ(kRegion, controller.getCurrentFilterId());
        EXPECT_EQ(shown, rows());
    }
    reopen();
    EXPECT_TRUE(bytes == fileBytes(path));
}

// What changed decides whether the filter shown is computed again: new
// region bounds, a replaced genome database.
TEST_F(VariationFilterControllerTest, ReattachRecomputesTheFilterShownWhenItsInputsChanged) {
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    show(kRegion);
    const QString path = session->dbi()->getDbiId();
    reopen();
    storeParameters(path, QStringLiteral("SIMPLE_FILTER"), {{QStringLiteral("START_POS_PARAMETER"), 101}});
    {
        session = loadSession(path);
        CommitRecorder recorder(session->dbi());
        open();
        EXPECT_EQ(1, recorder.commits.size());
        EXPECT_EQ(200, rowCount());
    }
    reopen();
    QFile genome(genomePath());
    ASSERT_TRUE(genome.open(QIODevice::ReadWrite));
    ASSERT_TRUE(genome.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    genome.close();
    session = loadSession(path);
    CommitRecorder recorder(session->dbi());
    open();
    EXPECT_EQ(1, recorder.commits.size());
    EXPECT_EQ(200, rowCount());
}

// Another connection reading the session, or a file that cannot grow (a
// full disk), keeps the open from writing: the error names the file and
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
        show(kRegion);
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
        open();
        setrlimit(RLIMIT_FSIZE, &unlimited);
        signal(SIGXFSZ, SIG_DFL);
        sqlite3_close_v2(reader);
        ASSERT_EQ(1, errors.size());
        EXPECT_TRUE(errors.first().contains(path)) << errors.first().toStdString();
        EXPECT_TRUE(errors.first().contains(c.reason)) << errors.first().toStdString();
        EXPECT_EQ(kRegion, controller.getCurrentFilterId());
        EXPECT_FALSE(controller.hasCurrentResults());
        EXPECT_EQ(0, rowCount());
        errors.clear();
        show(kAll);
        EXPECT_TRUE(controller.hasCurrentResults());
        EXPECT_EQ(300, rowCount());
        reopen();
        QFile::remove(path);
    }
}

// The old tracks go and the new ones come in one transaction, with the
// note of what they answer and the filter shown.
TEST_F(VariationFilterControllerTest, RecomputedFilterIsStoredInOneCommit) {
    attach({vcf(numbered(QStringLiteral("chr1"), 1700, QStringLiteral("v")))});
    show(kRegion);
    CommitRecorder recorder(session->dbi());
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 1}});
    recompute();
    // Meta: the results' note and the parameters; each copied row's link to
    // its record.
    const QList<QMap<QString, int>> expected = {{{QStringLiteral("Meta"), 2},
                                                 {QStringLiteral("Object"), 1},
                                                 {QStringLiteral("VariantTrack"), 1},
                                                 {QStringLiteral("Variant"), 1700},
                                                 {QStringLiteral("VariantRecordLink"), 1700},
                                                 {QStringLiteral("FilteredVariantTrack"), 1}}};
    EXPECT_EQ(expected, recorder.commits);
    EXPECT_EQ(1700, rowCount());
}

// While a filter computes, the event loop turns and the view before stays;
// a cancel leaves that view, the filter chosen before and the file as they
// were, and the computation stops.
TEST_F(VariationFilterControllerTest, CancelLeavesTheViewAndTheFileAsTheyWere) {
    const std::shared_ptr<GatedFilter::Gate> gate = registerGatedFilter();
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    show(kRegion);
    const std::shared_ptr<const VariantView> before = controller.getView();
    const QString path = session->dbi()->getDbiId();
    const QByteArray bytes = fileBytes(path);

    controller.setCurrentFilter(kGated);
    EXPECT_LE(10, waitAtGate(*gate));
    EXPECT_EQ(VariationFilterController::Activity::Computing, controller.getActivity());
    EXPECT_EQ(kGated, controller.getCurrentFilterId());
    EXPECT_EQ(before, controller.getView());
    controller.cancel();
    EXPECT_EQ(VariationFilterController::Activity::None, controller.getActivity());
    EXPECT_EQ(kRegion, controller.getCurrentFilterId());
    EXPECT_EQ(before, controller.getView());
    settle();
    EXPECT_EQ(QStringList(), errors);
    EXPECT_EQ(before, controller.getView());
    EXPECT_TRUE(bytes == fileBytes(path));
}

// Another filter chosen while one computes cancels that computation, whose
// results are never stored.
TEST_F(VariationFilterControllerTest, AnotherFilterChosenDuringAComputationCancelsIt) {
    const std::shared_ptr<GatedFilter::Gate> gate = registerGatedFilter();
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    controller.setCurrentFilter(kGated);
    waitAtGate(*gate);
    show(kRegion);
    EXPECT_EQ(kRegion, controller.getCurrentFilterId());
    EXPECT_EQ(300, rowCount());
    EXPECT_EQ((QStringList{QStringLiteral("initial_track"), QStringLiteral("SIMPLE_FILTER")}), tableFilters());
}

// The computation keeps the session's databases until it has unwound: a
// session closed meanwhile is left with the results it had.
TEST_F(VariationFilterControllerTest, SessionClosedDuringAComputationKeepsTheEarlierResults) {
    const std::shared_ptr<GatedFilter::Gate> gate = registerGatedFilter();
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    show(kRegion);
    const QString path = session->dbi()->getDbiId();
    controller.setCurrentFilter(kGated);
    waitAtGate(*gate);
    session.reset();
    EXPECT_FALSE(controller.hasSession());
    EXPECT_EQ(nullptr, controller.getView());
    settle();
    session = loadSession(path);
    ASSERT_NE(nullptr, session);
    EXPECT_EQ((QStringList{QStringLiteral("initial_track"), QStringLiteral("SIMPLE_FILTER")}), tableFilters());
    EXPECT_EQ(300, storedVariants(QStringLiteral("SIMPLE_FILTER")));
}

// A sort orders the view's rows anew without a filter run; a cancel keeps
// the order before, and the order stays for the next filter.
TEST_F(VariationFilterControllerTest, SortOrdersTheViewAndStaysForTheNextFilter) {
    attach(searchFixture());
    sort(QStringLiteral("position"), true);
    EXPECT_EQ((QStringList{"chr2:150 dup", "chr2:20 rs20", "chr1:601 rs601", "chr1:600 rs600", "chr1:300 rs300",
                           "chr1:150 rs150", "chr1:150 dup", "chr1:5 rs5"}),
              rows());
    controller.setSortOrder(QStringLiteral("public_id"), false);
    controller.cancel();
    EXPECT_EQ(QStringLiteral("position"), controller.getSortColumn());
    EXPECT_TRUE(controller.isSortDescending());
    settle();
    sort(QStringLiteral("position"), false);
    setParameters(kRegion, {{QStringLiteral("START_POS_PARAMETER"), 100}, {QStringLiteral("END_POS_PARAMETER"), 300}});
    show(kRegion);
    EXPECT_EQ((QStringList{"chr1:150 dup", "chr1:150 rs150", "chr1:300 rs300", "chr2:150 dup"}), rows());
    // The views let go of are dropped by the tasks after them: the one shown
    // and the one let go of last keep their tables, whatever came before.
    GixOpStatusImpl os;
    EXPECT_EQ(2, SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name GLOB 'VariantOrder[0-9]*'"),
                             static_cast<SQLiteDbi*>(session->dbi())->getConnection(), os)
                     .selectInt64());
}

// A display name is for the eyes: the filters go by their ids.
TEST_F(VariationFilterControllerTest, UnknownFilterNameLeavesTheCurrentFilter) {
    LogRecorder log;
    VariationFilter* before = controller.getCurrentFilter();
    controller.setCurrentFilter(QStringLiteral("Nothing"));
    controller.setCurrentFilter(QStringLiteral("Gene filter"));
    EXPECT_EQ(before, controller.getCurrentFilter());
    EXPECT_EQ(2, log.recoveryChecks().filter(QStringLiteral("No filter with the name found")).size());
    EXPECT_EQ(QStringLiteral("All"), controller.getCurrentFilterDisplayName());
}

TEST_F(VariationFilterControllerTest, ClosedSessionGivesNoViewAndIsNeverReadAgain) {
    attach({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("v")))});
    EXPECT_EQ(300, rowCount());
    session.reset();
    LogRecorder log;
    EXPECT_EQ(nullptr, controller.getView());
    controller.recomputeFilter(controller.getCurrentFilter());
    controller.setCurrentFilter(kRegion);
    settle();
    EXPECT_EQ(nullptr, controller.getView());
    EXPECT_EQ(QStringList(), log.texts());
}

// The first search of a view builds its tracks' indexes: neither the open
// nor a filter's computation pays for them.
TEST_F(VariationFilterControllerTest, SearchIndexesComeWithTheFirstSearchOfAView) {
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
    EXPECT_EQ(0, indexedTracks());
    EXPECT_EQ(VariantSearchResult::Kind::PublicId, search(QStringLiteral("dup")).kind);
    EXPECT_EQ(2, indexedTracks());
    show(kRegion);
    EXPECT_EQ(2, indexedTracks());
    const VariantSearchResult found = search(QStringLiteral("rs5"));
    EXPECT_EQ(QList<qint64>{5}, found.rows);
    EXPECT_EQ(4, indexedTracks());
    EXPECT_EQ(QStringList(), errors);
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
    open();
    ASSERT_EQ(1, errors.size());
    EXPECT_TRUE(errors.first().contains(path)) << errors.first().toStdString();
    for (const QString& name : {kAll, kGene}) {
        errors.clear();
        controller.setCurrentFilter(name);
        settle();
        EXPECT_EQ(1, errors.size()) << name.toStdString();
        EXPECT_FALSE(controller.hasCurrentResults()) << name.toStdString();
        EXPECT_EQ(0, rowCount()) << name.toStdString();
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
    open();
    EXPECT_EQ(QStringList(), errors);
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
        open();
        EXPECT_EQ(QStringList(), errors);
        EXPECT_TRUE(recorder.commits.isEmpty());
    }
    EXPECT_EQ(kGene, controller.getCurrentFilterId());
    EXPECT_EQ(QStringLiteral("intron"), static_cast<GeneFilter*>(filterRegistry.getFilter(kGene))->getLocation());
    EXPECT_TRUE(controller.hasCurrentResults());
    EXPECT_EQ(introns, rows());

    // Parameters that the results answer compute nothing; the next
    // computation of the location stores it as its word.
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("exon")}});
    recompute();
    setParameters(kGene, {{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("intron")}});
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
    open();
    EXPECT_EQ(QStringList(), errors);
    EXPECT_TRUE(recorder.commits.isEmpty());
    EXPECT_EQ(QStringLiteral("Gene filter"), controller.getCurrentFilterDisplayName());
    EXPECT_EQ(QStringLiteral("exon"), static_cast<GeneFilter*>(filterRegistry.getFilter(kGene))->getLocation());
    EXPECT_EQ(shown, rows());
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
    open();
    EXPECT_EQ(QStringList(), errors);
    EXPECT_EQ(kGene, controller.getCurrentFilterId());
    EXPECT_EQ(introns, rows());
    EXPECT_EQ(1, storedVariants(QStringLiteral("GENE_FILTER")));
}

} // namespace
} // namespace Gix
