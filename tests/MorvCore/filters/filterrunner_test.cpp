/*
 * Runs variation filters over small sessions and checks which variants reach a sink, what
 * computeResults leaves in the session file, and what can be seen of that file during a run or
 * after a stopped one. Each test builds its session with open() and hands clones of the registry's
 * filters to FilterRunner, with the session's and the genome's databases. RecordingSink turns a
 * run into strings to compare, and StoppingStatus breaks into a run at a progress report. Stored
 * results are read back through the session's own connection and through a separate SQLite
 * connection that sees only committed data.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "filterstest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The name under which the region filter's results are stored, as opposed to the id "region" by
// which the registry finds it.
const QString kRegionName = QStringLiteral("SIMPLE_FILTER");

// Positions run one ahead of the index: 300 lines with prefix "a" are a0 at 1 up to a299 at 300,
// so the count a region passes follows from its bounds alone.
QList<SnpLine> numbered(const QString& chromosome, int count, const QString& prefix) {
    QList<SnpLine> lines;
    for (int i = 0; i < count; i++) {
        lines.append({chromosome, i + 1, prefix + QString::number(i)});
    }
    return lines;
}

// Both bounds belong to the region: region(51, 250) passes 200 of the positions 1 to 300. Without
// a chromosome the bounds apply to chr1 and chr2 alike.
QVariantMap region(qint64 start, qint64 end, const QString& chromosome = QString()) {
    return {{QStringLiteral("START_POS_PARAMETER"), start},
            {QStringLiteral("END_POS_PARAMETER"), end},
            {QStringLiteral("CHROMOSOME_PARAMETER"), chromosome}};
}

// Each track as "<chromosome>: <id> <id> ... end", the end there when the
// run reached it.
class RecordingSink : public FilterRunSink {
public:
    // Starts the entry that add and endTrack extend, so it has to come first: both write to
    // tracks.last(), which needs a non-empty list.
    void beginTrack(const GixVariantTrack&, const QString& chromosome, GixOpStatus&) override {
        tracks.append(chromosome + QLatin1Char(':'));
    }
    void add(const GixVariant& variant, GixOpStatus&) override {
        tracks.last() += QLatin1Char(' ') + variant.publicId;
    }
    // With no add in between, the entry reads "chr1: end", which tells a track that was run and
    // gave nothing from one that was skipped.
    void endTrack(GixOpStatus&) override { tracks.last() += QLatin1String(" end"); }

    QStringList tracks;
};

// Stops the run at its first report after the start, with a cancel or an
// error; `onReport` runs there first, on the run's thread.
class StoppingStatus : public GixOpStatusImpl {
public:
    // None lets the run go on, for a test that wants only the callback.
    enum class Stop { None, Cancel, Error };

    explicit StoppingStatus(Stop stop) : stop(stop) {}

    // The base class gets the value first, so getProgress stays right for reports that are passed
    // over here. Of the reports between 0 and 100 the first alone counts; later ones return at
    // `reported`.
    void setProgress(int progress) override {
        GixOpStatusImpl::setProgress(progress);
        if (progress == 0 || progress == 100 || reported) {
            return;
        }
        reported = true;
        if (onReport) {
            onReport();
        }
        if (stop == Stop::Cancel) {
            setCanceled(true);
        } else if (stop == Stop::Error) {
            setError(QStringLiteral("stopped"));
        }
    }

    std::function<void()> onReport;
    bool reported = false;

private:
    Stop stop;
};

class FilterRunnerTest : public FiltersTest {
protected:
    // Sets `path` and `session`, which the other helpers use, so it must run first in a test. The
    // session is loaded back from the file that createSession wrote.
    void open(const QList<QByteArray>& vcfFiles) {
        path = createSession(QStringLiteral("session.morvs"), vcfFiles);
        session = loadSession(path);
        ASSERT_NE(nullptr, session);
    }

    GixDbi* genome() const { return session->database() == nullptr ? nullptr : session->database()->dbi(); }

    // Works on a clone, so the registry's own filter keeps its parameters and two filters of one
    // id can be held side by side with different bounds.
    std::unique_ptr<VariationFilter> filter(const QString& filterId, const QVariantMap& parameters) {
        std::unique_ptr<VariationFilter> made = filterRegistry.getFilter(filterId)->clone();
        made->setParameters(parameters);
        return made;
    }

    // For runs that must succeed; a test that stops a run calls computeResults itself with its own
    // status.
    void compute(VariationFilter& filter) {
        GixOpStatusImpl os;
        FilterRunner::computeResults(filter, session->dbi(), genome(), os);
        ASSERT_EQ(QString(), os.getError());
        ASSERT_FALSE(os.isCanceled());
    }

    // The variants of each result track of `filterName`, in table order.
    QList<qint64> resultCounts(const QString& filterName) {
        GixOpStatusImpl os;
        GixVariantDbi* variants = session->dbi()->getVariantDbi();
        QList<qint64> counts;
        // Gives one number per result track, and a source track without a result track leaves no
        // zero: the list is {100} then, not {100, 0}.
        for (const GixVariantTrack& track :
             FilterTableUtils::getTracksByFilterName(filterName, session->dbi()->getFilterTableDbi(), variants, os)) {
            counts.append(variants->countVariants(track.id, os));
        }
        // A fatal assertion would need a function returning void, so an error is recorded here and
        // the counts so far are still returned.
        EXPECT_EQ(QString(), os.getError());
        return counts;
    }

    // Describes the session's inputs afresh, then asks whether the stored results belong to this
    // filter and those inputs. A filter with other parameters gets false although results are
    // stored under its name.
    bool answers(const VariationFilter& filter) {
        GixOpStatusImpl os;
        qint64 variantCount = 0;
        const QString inputs = SessionFilterState::describeInputs(session->dbi(), genome(), variantCount, os);
        EXPECT_EQ(QString(), os.getError());
        return SessionFilterState::storesResultsFor(session->dbi(), filter, inputs);
    }

    QString path;
    std::unique_ptr<Session> session;
};

// The filtered-track table's rows and the filters' notes, as a connection
// of its own reads them.
QStringList readCommitted(const QString& path) {
    // Being apart from the session's connection, this one does not see the writes of a transaction
    // that is still open there.
    sqlite3* reader = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr));
    QStringList rows;
    // Both statements give one text column in a fixed order, so lists read at different moments
    // can be compared as they are.
    for (const char* statement : {"SELECT CAST(filter AS TEXT) || ' ' || track FROM FilteredVariantTrack ORDER BY rowid",
                                  "SELECT name || ' ' || value FROM Meta WHERE name LIKE 'morv-filter-%' ORDER BY name"}) {
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(reader, statement, -1, &query, nullptr)) << sqlite3_errmsg(reader);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(query)) == SQLITE_ROW) {
            // SQLite owns the column's text and may free it at the next step, so it is copied at
            // once.
            rows.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
        }
        // The loop ends on an error as well; only SQLITE_DONE means that the rows were read to the
        // end.
        EXPECT_EQ(SQLITE_DONE, step) << sqlite3_errmsg(reader);
        sqlite3_finalize(query);
    }
    sqlite3_close_v2(reader);
    return rows;
}

// chr1 (GENEA exons 100..199, 250..299, 380..400, coding 150..350; GENEB
// exon 300..340, coding from 320; GENEC 700..800 without exons) and chr2
// (GENED 1000..1100): a5 and b5000 lie in no gene, a160 and b1050 in
// coding exons, a220 in an intron, c390 in an untranslated exon of GENEA
// and an intron of GENEB (exons 300..340, 500..600), c330 in GENEB's
// coding exon and GENEA's intron, c750 in GENEC. The files list
// positions out of order.
TEST_F(FilterRunnerTest, RunSendsWhatTheFilterPassesTrackAfterTrackInInsertionOrder) {
    open({vcf({{QStringLiteral("chr1"), 5, QStringLiteral("a5")}, {QStringLiteral("chr1"), 160, QStringLiteral("a160")},
               {QStringLiteral("chr1"), 220, QStringLiteral("a220")}}),
          vcf({{QStringLiteral("chr2"), 5000, QStringLiteral("b5000")}, {QStringLiteral("chr2"), 1050, QStringLiteral("b1050")}}),
          vcf({{QStringLiteral("chr1"), 390, QStringLiteral("c390")}, {QStringLiteral("chr1"), 330, QStringLiteral("c330")},
               {QStringLiteral("chr1"), 750, QStringLiteral("c750")}})});
    const auto gene = [](const char* location) {
        return QVariantMap{{QStringLiteral("LOCATION_PARAMETER"), QLatin1String(location)}};
    };
    struct Case {
        QString filterId;
        QVariantMap parameters;
        QStringList tracks;
    };
    // Tracks come in the order of the files, so chr1 appears twice with chr2 between, and c390
    // stays ahead of c330. region(200, 1060) drops a5 and a160 below it and b5000 above it. Under
    // "intron", c390 passes through GENEB and c330 through GENEA, although each also lies in an
    // exon of the other gene.
    const std::vector<Case> cases = {
        {QStringLiteral("all"), {},
         {QStringLiteral("chr1: a5 a160 a220 end"), QStringLiteral("chr2: b5000 b1050 end"),
          QStringLiteral("chr1: c390 c330 c750 end")}},
        {QStringLiteral("region"), region(200, 1060),
         {QStringLiteral("chr1: a220 end"), QStringLiteral("chr2: b1050 end"), QStringLiteral("chr1: c390 c330 c750 end")}},
        {QStringLiteral("region"), region(1, 100000, QStringLiteral("chr2")),
         {QStringLiteral("chr1: end"), QStringLiteral("chr2: b5000 b1050 end"), QStringLiteral("chr1: end")}},
        {QStringLiteral("gene"), gene("exon"),
         {QStringLiteral("chr1: a160 end"), QStringLiteral("chr2: b1050 end"), QStringLiteral("chr1: c390 c330 end")}},
        {QStringLiteral("gene"), gene("cds"),
         {QStringLiteral("chr1: a160 end"), QStringLiteral("chr2: b1050 end"), QStringLiteral("chr1: c330 end")}},
        {QStringLiteral("gene"), gene("utr"),
         {QStringLiteral("chr1: end"), QStringLiteral("chr2: end"), QStringLiteral("chr1: c390 end")}},
        {QStringLiteral("gene"), gene("intron"),
         {QStringLiteral("chr1: a220 end"), QStringLiteral("chr2: end"), QStringLiteral("chr1: c390 c330 c750 end")}},
        {QStringLiteral("gene"), gene("intergenic"),
         {QStringLiteral("chr1: a5 end"), QStringLiteral("chr2: b5000 end"), QStringLiteral("chr1: end")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterId.toStdString() + " " + SessionFilterState::encodeParameters(c.parameters).toStdString());
        // The clone keeps the parameters it was made with.
        VariationFilter* shown = filterRegistry.getFilter(c.filterId);
        shown->setParameters(c.parameters);
        std::unique_ptr<VariationFilter> running = shown->clone();
        // Were the parameters shared with the clone, "gene" would now be in force and the gene
        // cases would give other tracks: "exon", for one, would gain a220 and c750.
        shown->setParameters(c.filterId == QLatin1String("gene") ? gene("gene") : region(0, 0));
        EXPECT_EQ(nullptr, running->parent());
        EXPECT_EQ(shown->getFilterName(), running->getFilterName());

        RecordingSink sink;
        GixOpStatusImpl os;
        FilterRunner::run(*running, session->dbi(), genome(), sink, os);
        EXPECT_EQ(QString(), os.getError());
        EXPECT_EQ(c.tracks, sink.tracks);
        EXPECT_EQ(100, os.getProgress());
    }
}

// Positions 51 to 250 are 200 of chr1's 300 variants and, as chr2 ends at 100, 50 of its own. The
// second region starts at 201, which leaves 100 on chr1 and none on chr2.
TEST_F(FilterRunnerTest, ComputingReplacesTheResultsAndNotesWhatTheyAnswer) {
    open({vcf(numbered(QStringLiteral("chr1"), 300, QStringLiteral("a"))),
          vcf(numbered(QStringLiteral("chr2"), 100, QStringLiteral("b")))});
    const std::unique_ptr<VariationFilter> first = filter(QStringLiteral("region"), region(51, 250));
    compute(*first);
    EXPECT_EQ((QList<qint64>{200, 50}), resultCounts(kRegionName));
    EXPECT_TRUE(answers(*first));

    // A track without a passing variant gets no result track.
    const std::unique_ptr<VariationFilter> second = filter(QStringLiteral("region"), region(201, 2000));
    EXPECT_FALSE(answers(*second));
    compute(*second);
    EXPECT_EQ((QList<qint64>{100}), resultCounts(kRegionName));
    EXPECT_TRUE(answers(*second));
    EXPECT_FALSE(answers(*first));
    // The maps are compared in encoded form. If nothing were stored, the empty map would make the
    // comparison fail without an empty optional being read.
    EXPECT_EQ(SessionFilterState::encodeParameters(second->getParameters()),
              SessionFilterState::encodeParameters(
                  SessionFilterState::storedParameters(session->dbi(), kRegionName).value_or(QVariantMap())));
    // The earlier tracks went with their variants, not only their rows.
    GixOpStatusImpl os;
    qint64 stored = 0;
    GixVariantDbi* variants = session->dbi()->getVariantDbi();
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = variants->getVariantTracks(os);
    while (tracks != nullptr && tracks->hasNext()) {
        stored += variants->countVariants(tracks->next().id, os);
    }
    EXPECT_EQ(QString(), os.getError());
    // 300 and 100 imported variants plus the second filter's 100; the first filter's 250, if left
    // behind, would make it 750.
    EXPECT_EQ(400 + 100, stored);

    // "Default" stores nothing: the file stays as it was.
    const QByteArray before = fileHash(path);
    const std::unique_ptr<VariationFilter> all = filter(QStringLiteral("all"), {});
    compute(*all);
    EXPECT_EQ(before, fileHash(path));
}

// 8,192 variants into the first track, the derived track has its first
// batches stored.
TEST_F(FilterRunnerTest, CancelOrErrorMidwayLeavesTheFileAsItWas) {
    open({vcf(numbered(QStringLiteral("chr1"), 10000, QStringLiteral("a"))),
          vcf(numbered(QStringLiteral("chr2"), 10000, QStringLiteral("b")))});
    // Passes 5,000 variants in each track, the results that both stopped runs must leave in place.
    const std::unique_ptr<VariationFilter> earlier = filter(QStringLiteral("region"), region(1, 5000));
    compute(*earlier);
    const QStringList committed = readCommitted(path);
    for (const StoppingStatus::Stop stop : {StoppingStatus::Stop::Cancel, StoppingStatus::Stop::Error}) {
        SCOPED_TRACE(stop == StoppingStatus::Stop::Cancel ? "cancel" : "error");
        const QByteArray before = fileHash(path);
        // The end lies beyond the last position, 10,000, so this run would pass everything if it
        // were not stopped.
        const std::unique_ptr<VariationFilter> later = filter(QStringLiteral("region"), region(1, 20000));
        StoppingStatus os(stop);
        FilterRunner::computeResults(*later, session->dbi(), genome(), os);
        // Shows that the stop came while the run was at work; without it an unchanged file would
        // prove nothing.
        EXPECT_TRUE(os.reported);
        EXPECT_TRUE(os.isCanceledOrFailed());
        EXPECT_EQ(before, fileHash(path));
        EXPECT_EQ(committed, readCommitted(path));
        // Asks the connection that the stopped run itself wrote through, which could still show
        // changes that a fresh reader does not see.
        EXPECT_EQ((QList<qint64>{5000, 5000}), resultCounts(kRegionName));
        EXPECT_TRUE(answers(*earlier));
    }
}

// The run stops at its report on a worker thread, where the session's own
// connection still lists the earlier results, while this thread reads the
// file through a connection of its own.
TEST_F(FilterRunnerTest, AReaderSeesTheEarlierResultsWholeDuringARun) {
    open({vcf(numbered(QStringLiteral("chr1"), 10000, QStringLiteral("a"))),
          vcf(numbered(QStringLiteral("chr2"), 10000, QStringLiteral("b")))});
    const std::unique_ptr<VariationFilter> earlier = filter(QStringLiteral("region"), region(1, 5000));
    compute(*earlier);
    const QStringList committed = readCommitted(path);
    // Entries must be there beforehand, since two empty lists would also match mid-run and prove
    // nothing.
    ASSERT_EQ(6, committed.size()) << committed.join(QLatin1Char('\n')).toStdString();

    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool read = false;
    StoppingStatus os(StoppingStatus::Stop::None);
    QList<qint64> listedMidRun;
    // Holds the worker in the middle of its run: `running` lets the other thread read, and the
    // wait lasts until `read` is set. Waiting releases the mutex, without which the other thread
    // could not go on.
    os.onReport = [&] {
        listedMidRun = resultCounts(kRegionName);
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        changed.notify_all();
        changed.wait(lock, [&] { return read; });
    };
    const std::unique_ptr<VariationFilter> later = filter(QStringLiteral("region"), region(1, 20000));
    std::thread worker([&] { FilterRunner::computeResults(*later, session->dbi(), genome(), os); });
    QStringList midRun;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a worker that got there before this wait. Only onReport sets
        // `running`, so the run has to make a report between 0 and 100.
        changed.wait(lock, [&] { return running; });
        midRun = readCommitted(path);
        read = true;
        changed.notify_all();
    }
    worker.join();
    // After the join, `os` and listedMidRun can be read without the lock, as the worker no longer
    // writes them.
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(committed, midRun);
    EXPECT_EQ((QList<qint64>{5000, 5000}), listedMidRun);
    EXPECT_NE(committed, readCommitted(path));
    EXPECT_EQ((QList<qint64>{10000, 10000}), resultCounts(kRegionName));
    EXPECT_TRUE(answers(*later));
}

} // namespace
} // namespace Gix
