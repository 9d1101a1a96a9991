// The navigator as the window shows it, driven only through the GUI's public
// entry points, so that it measures the same thing whichever thread the
// navigator computes its filters on: the first open of a session through a
// LoadSessionTask until the table shows its first row; a change of the
// filter chooser to "region", "gene" and back to "all", each computing its
// filter the first time it is shown; a sort by id from the table's header,
// then the header clicked again, which reverses it and so replaces one sorted
// view by another.
// The navigator runs these in tasks and returns at once: each is timed until
// its task ended and the table shows the new rows, and the time the call
// itself took is printed beside it. Through all of it an event-loop probe (a
// 10 ms timer noting how late each tick comes) gives the longest time the
// GUI thread went without returning to its event loop. The session file's
// size is read as given, after the first open and after every filter was
// shown once.
//
//   navigator_gui_bench SESSION.morvs [SECONDS]
//
// Each wait gives up after SECONDS (600 by default). The open writes into
// the session: give it a copy. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise. Prints "key value" lines.

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/taskscheduler.h"
#include "GixCore/util/heaplayout.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/applicationservices.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/navigator/variationfilterwidgets.h"
#include "MorvGui/navigator/variationnavigatorimpl.h"
#include "MorvGui/navigator/variationnavigatorwidget.h"
#include "peakmemory.h"

using namespace Gix;

namespace {

constexpr double kDefaultWaitSeconds = 600;
// The probe's tick: a tick that comes later than this tells how long the
// GUI thread kept away from its event loop.
constexpr int kProbeIntervalMs = 10;
// How often a wait looks at the view.
constexpr int kPollIntervalMs = 5;
// A wait ends once its condition held at this many polls in a row, so that a
// computation that starts from a queued event after the action is not
// missed; the time counts from the first of them.
constexpr int kSettledPolls = 3;
// What a sort is judged by: the rows the table shows first.
constexpr int kFirstPage = 200;
// The table's id column, which the sort orders by.
constexpr int kIdColumn = 0;
// The filters, chosen in this order, each shown once; the session opens
// showing "all", so the last change comes back to it.
const char* const kFilterOrder[] = {"region", "gene", VariationFilterRegistry::kAllVariantsId};
// How the count line starts while a session loads or a task runs, when it
// counts nothing yet; and what it says of a filter whose results could not
// be made, which no wait takes for its rows.
const char* const kBusyWords[] = {"Loading", "Opening", "Computing", "Sorting", "Searching", "Indexing"};
const char* const kNotComputed = "not computed";

int fail(const QString& message) {
    std::fprintf(stderr, "navigator_gui_bench: error: %s\n", message.toLocal8Bit().constData());
    return 1;
}


double fileMb(const QString& path) {
    return double(QFileInfo(path).size()) / (1024 * 1024);
}

// Notes how late its ticks come: the largest gap between two ticks, less
// the interval, since the last restart(). A tick can only come when the GUI
// thread runs its event loop (a nested one included), so the figure is the
// longest stretch of work the thread did without letting events through.
class EventLoopProbe : public QObject {
public:
    EventLoopProbe() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kProbeIntervalMs);
        connect(&timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock.nsecsElapsed();
            maxLateness = std::max(maxLateness, now - lastTick - qint64(kProbeIntervalMs) * 1000000);
            lastTick = now;
        });
        clock.start();
        timer.start();
    }

    // Called right before an action: the time the action takes before the
    // next tick counts as lateness.
    void restart() {
        lastTick = clock.nsecsElapsed();
        maxLateness = 0;
    }
    double maxLatenessMs() const { return double(maxLateness) / 1e6; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 maxLateness = 0;
};

// The navigator's view as a user sees it. Everything this benchmark knows
// of the navigator's widgets is here and in viewSettled(): adapt these two
// when the widgets change.
struct NavigatorView {
    QComboBox* filtersBox = nullptr;
    QTableView* table = nullptr;
    QLabel* countLabel = nullptr;
    // Shown exactly while the navigator runs a task.
    QToolButton* cancelButton = nullptr;
};

NavigatorView findView() {
    auto* navigator = qobject_cast<VariationNavigatorImpl*>(AppContext::instance->getVariationNavigator());
    VariationNavigatorWidget* widget = navigator == nullptr ? nullptr : navigator->getWidget();
    if (widget == nullptr) {
        return NavigatorView();
    }
    return {widget->findChild<QComboBox*>(), widget->findChild<QTableView*>(),
            widget->findChild<QLabel*>(QStringLiteral("countLabel")),
            widget->findChild<QToolButton*>(QStringLiteral("cancelComputationButton"))};
}

// Whether the navigator runs a task now; hidden, not invisible, so that it
// holds whether or not the window is on a screen.
bool navigatorBusy() {
    const NavigatorView view = findView();
    return view.cancelButton != nullptr && !view.cancelButton->isHidden();
}

// Whether the view shows its rows with nothing left to do for them: the
// navigator runs no task (its cancel button hidden), the table has rows, and
// the count line counts them (it neither starts with what it says while a
// session loads or a task runs, nor says "not computed"). With `idle`, the
// task scheduler also has no task left, so that every write the view caused
// is in the file.
bool viewSettled(bool idle) {
    const NavigatorView view = findView();
    if (view.table == nullptr || view.table->model() == nullptr || view.countLabel == nullptr ||
        view.cancelButton == nullptr || !view.cancelButton->isHidden()) {
        return false;
    }
    const QAbstractItemModel* model = view.table->model();
    const int rows = model->rowCount();
    const QString count = view.countLabel->text();
    if (rows <= 0 || count.isEmpty()) {
        return false;
    }
    for (const char* word : kBusyWords) {
        if (count.startsWith(QLatin1String(word))) {
            return false;
        }
    }
    if (count.contains(QLatin1String(kNotComputed))) {
        return false;
    }
    // "1,000,000 of 1,000,000 SNPs": its first number is the table's rows.
    QString counted = count.section(QLatin1Char(' '), 0, 0);
    counted.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (!counted.isEmpty() && counted.toLongLong() != rows) {
        return false;
    }
    // The first row as the table would paint it.
    if (!model->data(model->index(0, 0)).isValid()) {
        return false;
    }
    return !idle || AppContext::instance->getTaskScheduler()->getTopLevelTasks().isEmpty();
}

// Runs the event loop until `condition` held at kSettledPolls polls in a row;
// the seconds on `clock` at the first of them, nothing on timeout.
std::optional<double> waitUntil(const std::function<bool()>& condition, const QElapsedTimer& clock,
                                double timeoutSeconds) {
    QEventLoop loop;
    QTimer poll;
    int streak = 0;
    double streakStart = 0;
    std::optional<double> settled;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e9;
        if (!condition()) {
            streak = 0;
        } else if (streak++ == 0) {
            streakStart = now;
        }
        if (streak >= kSettledPolls) {
            settled = streakStart;
        }
        if (settled.has_value() || now > timeoutSeconds) {
            poll.stop();
            loop.quit();
        }
    });
    poll.start(kPollIntervalMs);
    loop.exec();
    return settled;
}

// Whether the first page of the table is in order of its ids, ascending or
// `descending`.
bool firstPageSortedById(bool descending) {
    const NavigatorView view = findView();
    if (view.table == nullptr || view.table->model() == nullptr) {
        return false;
    }
    const QAbstractItemModel* model = view.table->model();
    const int rows = std::min(kFirstPage, model->rowCount());
    QString previous;
    for (int row = 0; row < rows; row++) {
        const QString id = model->data(model->index(row, kIdColumn)).toString();
        if (row > 0 && (descending ? previous < id : id < previous)) {
            return false;
        }
        previous = id;
    }
    return rows > 0;
}

// One action in the GUI, timed from the action until the view settled and
// every task ended; the probe's largest lateness meanwhile, the time the
// action's call took, and whether a task was running when it returned.
struct ActionFigures {
    double seconds = 0;
    double stallMs = 0;
    double callMs = 0;
    bool returnedBusy = false;
};

// A task the action starts is running when the action returns: the wait
// then cannot take the view before it for the view after it.
std::optional<ActionFigures> timeAction(EventLoopProbe& probe, const std::function<void()>& action,
                                        const std::function<bool()>& done, double timeoutSeconds) {
    QElapsedTimer clock;
    probe.restart();
    clock.start();
    action();
    const double callMs = double(clock.nsecsElapsed()) / 1e6;
    const bool returnedBusy = navigatorBusy();
    const std::optional<double> seconds = waitUntil(done, clock, timeoutSeconds);
    if (!seconds.has_value()) {
        return std::nullopt;
    }
    return ActionFigures{*seconds, probe.maxLatenessMs(), callMs, returnedBusy};
}

int runBenchmark(const QString& path, double timeoutSeconds) {
    const double createdMb = fileMb(path);
    if (createdMb <= 0) {
        return fail(QStringLiteral("no session at %1").arg(path));
    }
    EventLoopProbe probe;
    double maxStallMs = 0;

    // The first open: the first row shown, then the end of every task.
    QElapsedTimer clock;
    probe.restart();
    clock.start();
    AppContext::instance->getTaskScheduler()->registerTopLevelTask(new LoadSessionTask(path));
    const std::optional<double> firstRows = waitUntil([] { return viewSettled(false); }, clock, timeoutSeconds);
    if (!firstRows.has_value()) {
        return fail(QStringLiteral("the first open showed no rows within %1 s").arg(timeoutSeconds));
    }
    const std::optional<double> opened = waitUntil([] { return viewSettled(true); }, clock, timeoutSeconds);
    if (!opened.has_value()) {
        return fail(QStringLiteral("the first open did not finish within %1 s").arg(timeoutSeconds));
    }
    maxStallMs = probe.maxLatenessMs();
    const double openedMb = fileMb(path);
    const NavigatorView view = findView();
    std::printf("rows %d\nopen_first_rows_s %.3f\nopen_done_s %.3f\nopen_stall_ms %.1f\nopen_peak_mb %.0f\n"
                "session_created_mb %.1f\nsession_opened_mb %.1f\nsession_opened_ratio %.2f\n",
                view.table->model()->rowCount(), *firstRows, *opened, maxStallMs, peakResidentMb(), createdMb,
                openedMb, openedMb / createdMb);
    std::fflush(stdout);

    for (const char* filterId : kFilterOrder) {
        const int index = view.filtersBox->findData(QString::fromLatin1(filterId));
        if (index < 0) {
            return fail(QStringLiteral("the filter chooser has no \"%1\"").arg(QLatin1String(filterId)));
        }
        const std::optional<ActionFigures> change = timeAction(
            probe, [&] { view.filtersBox->setCurrentIndex(index); }, [] { return viewSettled(true); },
            timeoutSeconds);
        if (!change.has_value()) {
            return fail(QStringLiteral("the filter \"%1\" showed no rows within %2 s")
                            .arg(QLatin1String(filterId))
                            .arg(timeoutSeconds));
        }
        maxStallMs = std::max(maxStallMs, change->stallMs);
        std::printf("filter_%s_s %.3f\nfilter_%s_stall_ms %.1f\nfilter_%s_rows %d\nfilter_%s_call_ms %.1f\n"
                    "filter_%s_returned_busy %d\nfilter_%s_peak_mb %.0f\n",
                    filterId, change->seconds, filterId, change->stallMs, filterId, view.table->model()->rowCount(),
                    filterId, change->callMs, filterId, int(change->returnedBusy), filterId, peakResidentMb());
        std::fflush(stdout);
    }
    const double filteredMb = fileMb(path);
    std::printf("session_filtered_mb %.1f\nsession_filtered_ratio %.2f\n", filteredMb, filteredMb / createdMb);

    // By id, then reversed, as two clicks on the id column's header sort.
    struct Sort {
        const char* key;
        Qt::SortOrder order;
    };
    for (const Sort& step : {Sort{"sort_id", Qt::AscendingOrder}, Sort{"sort_id_reversed", Qt::DescendingOrder}}) {
        const bool descending = step.order == Qt::DescendingOrder;
        const std::optional<ActionFigures> sort = timeAction(
            probe, [&] { view.table->sortByColumn(kIdColumn, step.order); },
            [descending] { return viewSettled(true) && firstPageSortedById(descending); }, timeoutSeconds);
        if (!sort.has_value()) {
            return fail(QStringLiteral("the sort by id%1 did not show its rows in order within %2 s")
                            .arg(descending ? QStringLiteral(", reversed,") : QString())
                            .arg(timeoutSeconds));
        }
        maxStallMs = std::max(maxStallMs, sort->stallMs);
        std::printf("%s_s %.3f\n%s_stall_ms %.1f\n%s_call_ms %.1f\n%s_returned_busy %d\n%s_peak_mb %.0f\n",
                    step.key, sort->seconds, step.key, sort->stallMs, step.key, sort->callMs, step.key,
                    int(sort->returnedBusy), step.key, peakResidentMb());
        std::fflush(stdout);
    }
    std::printf("stall_max_ms %.1f\npeak_mb %.0f\n", maxStallMs, peakResidentMb());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    keepLargeBlocksOnTheHeap();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The session is opened by the benchmark, not by the window's wizard.
    qputenv("MORV_NO_STARTUP_WIZARD", "1");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 2) {
        std::fputs("usage: navigator_gui_bench SESSION.morvs [SECONDS]\n", stderr);
        return 2;
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    const double timeoutSeconds = arguments.size() > 1 ? arguments.at(1).toDouble() : kDefaultWaitSeconds;

    // As morvui starts, but without the session on its command line: the
    // window would open it before the clock runs.
    registerVariationFilterWidgets();
    ApplicationServices services;
    services.start({QApplication::arguments().first()}, [] { return std::make_unique<VariationNavigatorImpl>(); });
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    auto mainWindow = std::make_unique<MainWindowImpl>();
    context->setMainWindow(mainWindow.get());
    mainWindow->prepare();

    const int status = runBenchmark(path, timeoutSeconds);

    CloseSessionTask::closeCurrentSession();
    context->setMainWindow(nullptr);
    mainWindow.reset();
    services.stop();
    return status;
}
