// The navigator's storage cost on one session file, as bench/run reports it:
// the attach, in which the filter controller recomputes and stores every
// registered filter with its default parameters (as opening a session in the
// window does), then row fetches at random positions of the "All" view, each
// reading the four cells the SNP table shows; then the reopen, as the
// window's next start does it: load and attach again, which finds every
// stored result still answering and writes nothing.
//
//   navigator_bench SESSION.morvs [FETCHES [SECONDS]]
//
// FETCHES random rows (20 by default) plus the last row, stopping early once
// SECONDS (60 by default) of fetching have passed. The attach writes derived
// tracks into the session: give it a copy. Prints "key value" lines.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/applicationservices.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"

using namespace Gix;

namespace {

constexpr int kDefaultFetches = 20;
constexpr double kDefaultFetchSeconds = 60;
// Fixed, so that every run fetches the same rows of the same table.
constexpr unsigned kRowSeed = 0x4D4F5256;

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

int fail(const QString& message) {
    std::fprintf(stderr, "navigator_bench: error: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Milliseconds per fetch, at most `count` random rows and then the last one,
// within `budget` seconds.
std::vector<double> fetchRows(VariationFilterController& controller, int count, double budget) {
    std::vector<double> times;
    const int rows = controller.getRowCount();
    if (rows == 0) {
        return times;
    }
    std::mt19937 generator(kRowSeed);
    std::uniform_int_distribution<int> anyRow(0, rows - 1);
    QElapsedTimer total;
    total.start();
    for (int i = 0; i <= count && seconds(total) < budget; i++) {
        const int row = i == count ? rows - 1 : anyRow(generator);
        QElapsedTimer timer;
        timer.start();
        for (int column = 0; column < controller.getColumnCount(); column++) {
            controller.getData(row, column);
        }
        times.push_back(seconds(timer) * 1000);
    }
    return times;
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return QByteArray();
    }
    return hash.result();
}

// The window's next start: the session opened again and attached with the
// same parameters, which finds every stored result still answering, until
// the first rows are there. The file's bytes must come out unchanged.
int reopen(const QString& path, VariationFilterController& controller) {
    const QByteArray before = fileDigest(path);
    QElapsedTimer timer;
    timer.start();
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    if (session == nullptr) {
        return fail(os.getError());
    }
    controller.setSession(session.get(), os);
    for (int column = 0; column < controller.getColumnCount() && controller.getRowCount() > 0; column++) {
        controller.getData(0, column);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (os.hasError()) {
        return fail(os.getError());
    }
    controller.detachSession();
    session.reset();
    std::printf("reopen_s %.3f\nreopen_unchanged %d\n", seconds, int(!before.isEmpty() && before == fileDigest(path)));
    return 0;
}

int runBenchmark(const QString& path, int fetches, double budget) {
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    if (session == nullptr) {
        return fail(os.getError());
    }
    VariationFilterController controller(AppContext::instance->getVariationFilterRegistry());
    QElapsedTimer timer;
    timer.start();
    controller.setSession(session.get(), os);
    const double attach = seconds(timer);
    if (os.hasError()) {
        return fail(os.getError());
    }
    std::printf("attach_s %.3f\nrows %d\n", attach, controller.getRowCount());
    std::fflush(stdout);

    std::vector<double> times = fetchRows(controller, fetches, budget);
    controller.detachSession();
    session.reset();
    if (!times.empty()) {
        const double sum = std::accumulate(times.begin(), times.end(), 0.0);
        std::sort(times.begin(), times.end());
        std::printf("fetches %zu\nfetch_ms_median %.3f\nfetch_ms_mean %.3f\nfetch_ms_max %.3f\n", times.size(),
                    times[times.size() / 2], sum / double(times.size()), times.back());
        std::fflush(stdout);
    }
    return reopen(path, controller);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 3) {
        std::fputs("usage: navigator_bench SESSION.morvs [FETCHES [SECONDS]]\n", stderr);
        return 2;
    }
    const int fetches = arguments.size() > 1 ? arguments.at(1).toInt() : kDefaultFetches;
    const double budget = arguments.size() > 2 ? arguments.at(2).toDouble() : kDefaultFetchSeconds;

    ApplicationServices services;
    services.start(QCoreApplication::arguments());
    const int status = runBenchmark(arguments.first(), fetches, budget);
    services.stop();
    return status;
}
