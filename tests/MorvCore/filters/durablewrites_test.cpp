/*
 * Runs a separate writer program on a session of 20000 SNPs, kills it part way and reopens the
 * session to check it. One unkilled run is timed first, and the kills are spread evenly over that
 * time. The session file is not made anew between kills, so each writer starts from what the
 * killed one before it left. The two tests differ only in the mode they pass.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/session.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "filterstest.h"
#include "support/qtprinters.h"

namespace Gix {

namespace {

constexpr int kSnpCount = 20000;
// SNP i lies at 1 + i * kSnpSpacing.
constexpr int kSnpSpacing = 3;
constexpr int kKillCount = 100;

// Kills the writer child at many moments of its writes; after every kill the
// session must be whole: SQLite's integrity check passes, every imported SNP
// is there, and the region filter's stored results are those of the
// parameters noted with them.
class DurableFilterWritesTest : public FiltersTest {
protected:
    void SetUp() override {
        QList<SnpLine> lines;
        for (int i = 0; i < kSnpCount; i++) {
            lines.append({QStringLiteral("chr1"), 1 + qint64(i) * kSnpSpacing, QStringLiteral("rs%1").arg(i)});
        }
        sessionPath = createSession(QStringLiteral("session.morvs"), {vcf(lines)});
    }

    struct Run {
        QStringList arguments;
        // The line after which the writes to be killed begin.
        QByteArray startLine;
    };

    Run run(const char* mode, int round) const {
        // Starts run from 1000 in steps of 7, wider than the SNP spacing of 3, so no two rounds
        // have the same count of SNPs at or after their start, and results left by another round
        // would show.
        const QString start = QString::number(1000 + round * 7);
        return {{sessionPath, QLatin1String(mode), start, QString::number(round % 5)},
                QByteArray(mode) == "attach" ? QByteArray("loaded") : QByteArray("attached")};
    }

    // Starts the writer and waits for its start line; false when it did not
    // come.
    static bool startWriter(QProcess& writer, const Run& run) {
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(MORV_FILTER_WRITER), run.arguments);
        QByteArray seen;
        // Output can arrive in pieces, so it is gathered until the whole line is there. The wait
        // also fails when the writer exits early, not just after 30 seconds.
        while (!seen.contains(run.startLine + '\n')) {
            if (!writer.waitForReadyRead(30000)) {
                return false;
            }
            seen += writer.readAllStandardOutput();
        }
        return true;
    }

    // The time from the start line to the end of an unkilled run, in
    // microseconds.
    static qint64 writeTime(const Run& run) {
        QProcess writer;
        EXPECT_TRUE(startWriter(writer, run));
        // Started after the start line, so that launching the writer does not count.
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(writer.waitForFinished(120000));
        const qint64 elapsed = timer.nsecsElapsed() / 1000;
        EXPECT_EQ(0, writer.exitCode());
        return elapsed;
    }

    void killAtManyMoments(const char* mode) {
        const qint64 total = writeTime(run(mode, 0));
        for (int kill = 0; kill < kKillCount; kill++) {
            QProcess writer;
            ASSERT_TRUE(startWriter(writer, run(mode, kill + 1)));
            // With a total of 500000 us, kill 0 waits 0 us and kill 37 waits 185000. Multiplying
            // first keeps the fraction that dividing first would lose. A writer faster than the
            // timed one may be done already, and the checks hold for that too.
            std::this_thread::sleep_for(std::chrono::microseconds(total * kill / kKillCount));
            writer.kill();
            // The process must be gone before the session is opened here, or it could still hold
            // the file.
            writer.waitForFinished(30000);
            SCOPED_TRACE(QStringLiteral("%1, killed after %2 of %3 us").arg(QLatin1String(mode)).arg(total * kill / kKillCount).arg(total).toStdString());
            expectWholeSession();
        }
    }

    void expectWholeSession() {
        GixOpStatusImpl os;
        std::unique_ptr<Session> session = Session::load(GUrl(sessionPath), os);
        ASSERT_NE(nullptr, session) << os.getError().toStdString();
        sqlite3* handle = static_cast<SQLiteDbi*>(session->dbi())->getConnection()->handle;
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &check, nullptr));
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
        EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);

        GixVariantDbi* variants = session->dbi()->getVariantDbi();
        qint64 imported = 0;
        for (const GixVariantTrack& track :
             FilterTableUtils::getInitialTracks(session->dbi()->getFilterTableDbi(), variants, os)) {
            imported += variants->countVariants(track.id, os);
        }
        EXPECT_EQ(kSnpCount, imported);

        const QString note = session->dbi()->getProperty(
            QLatin1String(SessionFilterState::kResultsPropertyPrefix) + QLatin1String(SimpleVariationFilter::kFilterName),
            QString(), os);
        // Without a note the property reads as empty, nothing matches, and the count below is left
        // out.
        const QRegularExpressionMatch start =
            QRegularExpression(QStringLiteral("START_POS_PARAMETER=(\\d+)")).match(note);
        if (start.hasMatch()) {
            qint64 passing = 0;
            for (const GixVariantTrack& track : FilterTableUtils::getTracksByFilterName(
                     QLatin1String(SimpleVariationFilter::kFilterName), session->dbi()->getFilterTableDbi(), variants, os)) {
                passing += variants->countVariants(track.id, os);
            }
            // Index of the first SNP at or after the start, rounded up: for 1007 it is (1006 + 2)
            // / 3 = 336, at position 1009, while SNP 335 lies at 1006. So 19664 SNPs are expected
            // to pass, which takes the region to reach past the last SNP.
            const qint64 firstPassing = (start.captured(1).toLongLong() - 1 + kSnpSpacing - 1) / kSnpSpacing;
            EXPECT_EQ(kSnpCount - firstPassing, passing) << note.toStdString();
        }
        EXPECT_EQ(QString(), os.getError());
    }

    // Kept as a path, since the writer and each check open the file for themselves.
    QString sessionPath;
};

} // namespace

TEST_F(DurableFilterWritesTest, SessionKilledWhileAttachingStaysWhole) {
    killAtManyMoments("attach");
}

TEST_F(DurableFilterWritesTest, SessionKilledWhileRecomputingAFilterStaysWhole) {
    killAtManyMoments("recompute");
}

} // namespace Gix
