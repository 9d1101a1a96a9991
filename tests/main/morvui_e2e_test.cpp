/*
 * Runs the whole application once inside the test process and operates its widgets from its own
 * event loop. The test first builds a genome database with a separate command-line process, points
 * settings and working directory at a temporary directory, queues the first step and then blocks
 * in `runMorvui`. The steps hand over to each other through zero timers: wizard, report, exit. A
 * step that fails skips ahead to the exit, so the loop can still end, and the outcome kept in
 * `User` is asserted after it has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "GixCore/globals/appcontext.h"
#include "MorvGui/mainwindow/mainwindow.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"
#include "MorvGui/wizards/startupwizard.h"
#include "MorvGui/wizards/startupwizardnewsessionpage.h"
#include "MorvGui/wizards/startupwizardtaskprogresspage.h"
#include "main/morvuiapp.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// Limit of a single wait. The steps wait at most four times in a row, 240 s in all, which stays
// below the watchdog's 5 * 60 s.
constexpr int kWaitMs = 60000;

QString samplePath(const QString& name) {
    return QStringLiteral(MORV_SAMPLES_DIR "/") + name;
}

// Plays the user of a whole morvui run: a new session from the samples in
// the startup wizard, a report window from the navigator, then Exit. Each
// step records the first thing that went wrong.
class User : public QObject {
public:
    User(const QString& genome, const QString& session) : genome(genome), session(session) {
    }

    void startInTheWizard() {
        // Only queued here, as no event loop runs yet; the timer fires once `runMorvui` starts
        // one.
        QTimer::singleShot(0, this, [this] { createSession(); });
    }

    QString failure;
    bool exitTriggered = false;
    QString reportTitle;
    // Stays -1 when the table never got rows, so a failed load can't pass for a count.
    int rowCount = -1;

private:
    bool check(bool condition, const char* what) {
        // Later failures are mostly consequences of the first, so they don't overwrite it; the
        // condition is still returned for the caller to branch on.
        if (!condition && failure.isEmpty()) {
            failure = QString::fromLatin1(what);
        }
        return condition;
    }

    // Runs inside the wizard's own event loop.
    void createSession() {
        StartupWizard* wizard = nullptr;
        // The cast gives null for any other modal widget, so the wait goes on until the active one
        // is the wizard.
        const bool shown = QTest::qWaitFor(
            [&wizard] { return (wizard = qobject_cast<StartupWizard*>(QApplication::activeModalWidget())); }, kWaitMs);
        if (!check(shown, "the startup wizard was not shown")) {
            return giveUp();
        }
        // Leaves the start page; the page filled in below has to be the current one for the second
        // `next()` to lead on from it.
        wizard->next();
        auto* page = static_cast<StartupWizardNewSessionPage*>(wizard->page(StartupWizard::NewSessionPageId));
        page->setChosenSessionFile(session);
        page->setChosenDatabaseFile(genome);
        page->addSnpFiles({samplePath(QStringLiteral("demo.vcf"))});
        page->findChild<QComboBox*>(QStringLiteral("snpFormatsBox"))->setCurrentText(QStringLiteral("VCF4"));
        if (!check(page->isComplete(), "the new-session page stayed incomplete")) {
            return giveUp();
        }
        wizard->next();
        auto* progress =
            static_cast<StartupWizardTaskProgressPage*>(wizard->page(StartupWizard::TaskProgressPageId));
        // The wait keeps processing events, so the work behind the progress page can advance while
        // this function is still on the stack.
        if (!check(QTest::qWaitFor([progress] { return progress->isComplete(); }, kWaitMs),
                   "the session was not created")) {
            return giveUp();
        }
        wizard->button(QWizard::FinishButton)->click();
        // The rest happens in the main window's loop, once the wizard's has ended.
        QTimer::singleShot(0, this, [this] { openReport(); });
    }

    void openReport() {
        QMainWindow* window = AppContext::instance->getMainWindow()->getQMainWindow();
        QTableView* table = nullptr;
        const bool loaded = QTest::qWaitFor(
            [&] {
                // Looked up anew on each poll, because the view may not exist yet and its model
                // may be filled later still.
                table = window->findChild<QTableView*>(QStringLiteral("snpTableView"));
                return table != nullptr && table->model() != nullptr && table->model()->rowCount() > 0;
            },
            kWaitMs);
        if (!check(loaded, "the navigator showed no rows")) {
            return exitThroughTheMenu();
        }
        rowCount = table->model()->rowCount();
        // rsMRV0010 lies in two overlapping genes of chr1.
        const QModelIndexList matches =
            table->model()->match(table->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("rsMRV0010"));
        if (!check(!matches.isEmpty(), "rsMRV0010 is not in the table")) {
            return exitThroughTheMenu();
        }
        // Brings the row into view first: `visualRect` is in viewport coordinates, and a click
        // outside the visible area would miss the cell.
        table->scrollTo(matches.first());
        const QPoint cell = table->visualRect(matches.first()).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        MWMDIManager* mdi = AppContext::instance->getMainWindow()->getMDIManager();
        if (check(QTest::qWaitFor([mdi] { return !mdi->getWindows().isEmpty(); }, kWaitMs),
                  "the double-click opened no report")) {
            reportTitle = mdi->getWindows().constFirst()->windowTitle();
        }
        exitThroughTheMenu();
    }

    void exitThroughTheMenu() {
        // Deferred so that the calling step has returned before Exit starts to close things.
        QTimer::singleShot(0, this, [this] {
            QAction* exitAction = AppContext::instance->getMainWindow()->getQMainWindow()->findChild<QAction*>(
                QStringLiteral("action__exit"));
            // Without the action nothing ends the loop from here, and the watchdog has to.
            if (check(exitAction != nullptr, "there is no Exit action")) {
                exitTriggered = true;
                exitAction->trigger();
            }
        });
    }

    void giveUp() {
        // An open modal dialog keeps its own event loop running, so it is closed before Exit is
        // queued.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
        exitThroughTheMenu();
    }

    QString genome;
    QString session;
};

TEST(MorvuiEndToEndTest, NewSessionFromTheSamplesToAReportAndOutThroughExit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString genome = dir.filePath(QStringLiteral("demo.morvdb"));
    const QString session = dir.filePath(QStringLiteral("demo.morvs"));
    QStringList arguments{QStringLiteral("create-db"), genome};
    // The option is repeated per file: `--fasta <chr1.fa> --fasta <chr2.fa.gz>` and so on.
    for (const char* chromosome : {"chr1.fa", "chr2.fa.gz", "chr3.fa"}) {
        arguments << QStringLiteral("--fasta") << samplePath(QLatin1String(chromosome));
    }
    for (const char* genes : {"chr1.gene", "chr2.gene", "chr3.gene"}) {
        arguments << QStringLiteral("--genes") << samplePath(QLatin1String(genes));
    }
    QProcess morv;
    morv.start(QStringLiteral(MORV_PATH), arguments);
    ASSERT_TRUE(morv.waitForFinished(kWaitMs));
    ASSERT_EQ(0, morv.exitCode()) << morv.readAllStandardError().toStdString();

    // A settings file of the run's own, and no Morv.ini of a working directory.
    const QString iniPath = dir.filePath(QStringLiteral("user.ini"));
    // Must be set before `runMorvui` and outlive it.
    const ScopedEnvironmentVariable ini("MORV_USER_INI", iniPath);
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    User user(genome, session);
    user.startInTheWizard();
    // Ends the loop should Exit fail to, so that the test fails instead of hanging.
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(5 * kWaitMs);
    const int exitCode = runMorvui();
    // Restored before the checks and before `dir` is removed, so the process doesn't stay in a
    // deleted directory.
    QDir::setCurrent(oldDir);

    EXPECT_EQ(QString(), user.failure);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(user.exitTriggered);
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(45, user.rowCount);
    EXPECT_EQ(QStringLiteral("SNP Report: rsMRV0010"), user.reportTitle);
    // The teardown stored the created session among the recent ones.
    const QSettings stored(iniPath, QSettings::IniFormat);
    // The fresh settings file makes this list exact: one session, with no earlier entries.
    EXPECT_EQ(QStringList{session}, stored.value(QStringLiteral("session/recent")).toStringList());
}

} // namespace
} // namespace Gix
