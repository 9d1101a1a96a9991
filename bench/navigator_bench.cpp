// The navigator's storage cost on one session file, as bench/run reports it:
// the once-per-session build of the search indexes, timed on a copy of the
// session as given; the attach, in which the filter controller builds those
// indexes, then recomputes and stores every registered filter with its
// default parameters (as opening a session in the window does); row fetches
// at random positions of the "All" view, each reading the four cells the SNP
// table shows; searches by id, position and gene name; sorts of the "All"
// view by position and by id, each with fetches and id searches in the
// sorted view; then the reopen, as the window's next start does it: load and
// attach again, which finds every stored result still answering and writes
// nothing.
//
//   navigator_bench SESSION.morvs [FETCHES [SECONDS]]
//
// FETCHES random rows (20 by default) plus the last row, stopping early once
// SECONDS (60 by default) of fetching have passed. The attach writes derived
// tracks into the session: give it a copy; the index build writes a second
// copy beside it, removed afterwards. Prints "key value" lines.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/applicationservices.h"
#include "MorvCore/database.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"

using namespace Gix;

namespace {

constexpr int kDefaultFetches = 20;
constexpr double kDefaultFetchSeconds = 60;
// Fixed, so that every run fetches the same rows of the same table.
constexpr unsigned kRowSeed = 0x4D4F5256;
// Each search text is timed this often and the median counts: the first
// search of a kind prepares its statements and may read cold pages.
constexpr int kSearchRepeats = 5;
// Random rows fetched in each sorted view.
constexpr int kSortedFetches = 10;
// The "near the end" probes lie this many rows before the last one.
constexpr int kEndDistance = 100;
// The bench's VCFs give one SNP in twenty the id ".", which is no id to look for.
const char* const kNoId = ".";
// The genome's genes are looked for in this many bases from a middle SNP on.
constexpr qint64 kGeneWindow = 1000000;
// What a sort shows first and is timed with: the table's first window.
constexpr int kFirstPage = VariationFilterController::kWindowSize;

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

int fail(const QString& message) {
    std::fprintf(stderr, "navigator_bench: error: %s\n", message.toLocal8Bit().constData());
    return 1;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's peak resident memory so far (VmHWM), what /usr/bin/time
// reports for the whole run; 0 when it cannot be read.
double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    // A /proc file has no size: atEnd() holds from the start, readAll() reads it.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return 0;
}

double fileMb(const QString& path) {
    return double(QFileInfo(path).size()) / (1024 * 1024);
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

void printTimes(const char* key, const std::vector<double>& times) {
    if (times.empty()) {
        return;
    }
    const double sum = std::accumulate(times.begin(), times.end(), 0.0);
    std::printf("%s_count %zu\n%s_ms_median %.3f\n%s_ms_mean %.3f\n%s_ms_max %.3f\n", key, times.size(), key,
                median(times), key, sum / double(times.size()), key, *std::max_element(times.begin(), times.end()));
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return QByteArray();
    }
    return hash.result();
}

// The once-per-session cost that a session made before the search indexes
// pays at its first attach: createSearchIndexes of every track on a copy of the session as
// given, with the file's size before and after. The copy is written out
// before the build, so that the build's syncs do not pay for the copy's
// pages.
int indexBuild(const QString& path) {
    const QFileInfo source(path);
    const QString copy = source.dir().filePath(source.completeBaseName() + QStringLiteral("-index.morvs"));
    QFile::remove(copy);
    QFile copied(copy);
    if (!QFile::copy(path, copy) || !copied.open(QIODevice::ReadWrite) || ::fsync(copied.handle()) != 0) {
        QFile::remove(copy);
        return fail(QStringLiteral("cannot copy %1 to %2").arg(path, copy));
    }
    copied.close();
    const double before = fileMb(copy);
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(copy), os);
    if (session == nullptr) {
        QFile::remove(copy);
        return fail(os.getError());
    }
    GixVariantDbi* variantDbi = session->dbi()->getVariantDbi();
    if (variantDbi == nullptr) {
        session.reset();
        QFile::remove(copy);
        return fail(QStringLiteral("%1 has no variant store").arg(copy));
    }
    // The imported tracks, which the first attach indexes.
    QList<GixDataId> tracks;
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> all = variantDbi->getVariantTracks(os);
    while (all != nullptr && all->hasNext() && !os.hasError()) {
        tracks.append(all->next().id);
    }
    bool present = !tracks.isEmpty();
    for (const GixDataId& track : std::as_const(tracks)) {
        present = present && variantDbi->hasSearchIndexes(track, os);
    }
    double build = 0;
    if (!os.hasError()) {
        QElapsedTimer timer;
        timer.start();
        for (const GixDataId& track : std::as_const(tracks)) {
            variantDbi->createSearchIndexes(track, os);
        }
        build = seconds(timer);
    }
    session.reset();
    const double after = fileMb(copy);
    QFile::remove(copy);
    if (os.hasError()) {
        return fail(os.getError());
    }
    std::printf("index_present_before %d\nindex_build_s %.3f\nsession_mb %.1f\nindexed_session_mb %.1f\n"
                "index_mb %.1f\n",
                int(present), build, before, after, after - before);
    std::fflush(stdout);
    return 0;
}

// What one search is to find: the row's id or its position.
struct SearchProbe {
    QString text;
    VariationFilterController::SearchResult::Kind kind = VariationFilterController::SearchResult::Kind::NotFound;
    QString publicId;
    qint64 position = 0;
};

// The first row at or after `row` whose SNP has an id; -1 when none has.
int rowWithId(VariationFilterController& controller, int row) {
    for (; row < controller.getRowCount(); row++) {
        const QString id = controller.getVariant(row).publicId;
        if (!id.isEmpty() && id != QLatin1String(kNoId)) {
            return row;
        }
    }
    return -1;
}

// Whether `result` is what `probe` looks for: a row of the SNP with its id,
// or one at its position (a bare position also matches on every other
// chromosome). A gene search only has to find the gene.
bool found(VariationFilterController& controller, const SearchProbe& probe,
           const VariationFilterController::SearchResult& result) {
    if (result.kind != probe.kind) {
        return false;
    }
    switch (probe.kind) {
    case VariationFilterController::SearchResult::Kind::PublicId:
        return std::any_of(result.rows.cbegin(), result.rows.cend(),
                           [&](int row) { return controller.getVariant(row).publicId == probe.publicId; });
    case VariationFilterController::SearchResult::Kind::Position:
        return std::any_of(result.rows.cbegin(), result.rows.cend(),
                           [&](int row) { return controller.getVariant(row).startPos == probe.position; });
    default:
        return true;
    }
}

// Milliseconds per search, every probe `repeats` times in turn; `allFound`
// turns false at a search that misses.
std::vector<double> timeSearches(VariationFilterController& controller, const QList<SearchProbe>& probes,
                                 int repeats, bool& allFound, GixOpStatus& os) {
    std::vector<double> times;
    for (int repeat = 0; repeat < repeats; repeat++) {
        for (const SearchProbe& probe : probes) {
            QElapsedTimer timer;
            timer.start();
            const VariationFilterController::SearchResult result = controller.search(probe.text, os);
            times.push_back(seconds(timer) * 1000);
            if (os.hasError()) {
                return times;
            }
            allFound = allFound && found(controller, probe, result);
        }
    }
    return times;
}

// The name of a gene of the genome near `row`, read through the genome's
// feature store; empty when there is none.
QString geneNear(Session& session, VariationFilterController& controller, int row, GixOpStatus& os) {
    const Database* genome = session.database();
    GixFeatureDbi* featureDbi =
        genome == nullptr || genome->dbi() == nullptr ? nullptr : genome->dbi()->getFeatureDbi();
    if (featureDbi == nullptr) {
        return QString();
    }
    const GixRegion window(controller.getVariant(row).startPos, kGeneWindow);
    for (const GeneInfo& gene : findGenes(window, controller.getTrack(row).sequence, featureDbi, os)) {
        if (!gene.name.isEmpty()) {
            return gene.name;
        }
    }
    return QString();
}

bool ordered(const GixVariant& earlier, const GixVariant& later, GixVariantSortKey key) {
    return key == GixVariantSortKey::StartPos ? earlier.startPos <= later.startPos
                                              : earlier.publicId <= later.publicId;
}

// The "All" view sorted by `key`, timed until its first page's rows are
// read; then random fetches and id searches in the sorted view, the first
// search apart (it builds the view's index from SNP to row).
void sortStage(const char* name, GixVariantSortKey key, VariationFilterController& controller,
               const QList<SearchProbe>& idProbes, double budget, GixOpStatus& os) {
    QElapsedTimer timer;
    timer.start();
    controller.setSortOrder(key, false, os);
    std::vector<GixVariant> page;
    for (int row = 0; row < std::min(kFirstPage, controller.getRowCount()) && !os.hasError(); row++) {
        page.push_back(controller.getVariant(row, os));
    }
    const double sorted = seconds(timer);
    if (os.hasError()) {
        return;
    }
    bool inOrder = !page.empty();
    for (size_t i = 1; i < page.size(); i++) {
        inOrder = inOrder && ordered(page[i - 1], page[i], key);
    }
    std::printf("sort_%s_s %.3f\nsort_%s_rows %d\nsort_%s_ordered %d\nsort_%s_peak_mb %.0f\n", name, sorted, name,
                controller.getRowCount(), name, int(inOrder), name, peakResidentMb());
    std::fflush(stdout);

    const std::string fetchKey = std::string("sort_") + name + "_fetch";
    printTimes(fetchKey.c_str(), fetchRows(controller, kSortedFetches, budget));
    if (idProbes.isEmpty()) {
        return;
    }
    bool allFound = true;
    const std::vector<double> first = timeSearches(controller, idProbes.mid(0, 1), 1, allFound, os);
    const std::vector<double> again = timeSearches(controller, idProbes, kSearchRepeats, allFound, os);
    if (os.hasError()) {
        return;
    }
    std::printf("sort_%s_search_first_ms %.3f\n", name, first.front());
    const std::string searchKey = std::string("sort_") + name + "_search";
    printTimes(searchKey.c_str(), again);
    std::printf("sort_%s_search_found %d\n", name, int(allFound));
    std::fflush(stdout);
}

// Searches of the "All" view in table order: ids and positions of a middle
// row and of one near the end, and a gene near the middle row.
void searchStage(Session& session, VariationFilterController& controller, QList<SearchProbe>& idProbes,
                 GixOpStatus& os) {
    const int rows = controller.getRowCount();
    if (rows == 0) {
        return;
    }
    const int lateRow = std::max(0, rows - kEndDistance);
    for (int row : {rowWithId(controller, rows / 2), rowWithId(controller, lateRow)}) {
        if (row < 0) {
            continue;
        }
        const GixVariant variant = controller.getVariant(row);
        idProbes.append({variant.publicId, VariationFilterController::SearchResult::Kind::PublicId, variant.publicId,
                         variant.startPos});
    }
    // "CHROM:POS" of the middle row, the bare position of the later one.
    const GixVariant middle = controller.getVariant(rows / 2);
    const GixVariant late = controller.getVariant(lateRow);
    const QString middleText =
        controller.getChromosomeName(rows / 2) + QLatin1Char(':') + QString::number(middle.startPos);
    const QList<SearchProbe> positionProbes = {
        {middleText, VariationFilterController::SearchResult::Kind::Position, QString(), middle.startPos},
        {QString::number(late.startPos), VariationFilterController::SearchResult::Kind::Position, QString(),
         late.startPos},
    };

    bool idsFound = true;
    printTimes("search_id", timeSearches(controller, idProbes, kSearchRepeats, idsFound, os));
    std::printf("search_id_found %d\n", int(idsFound && !idProbes.isEmpty()));
    bool positionsFound = true;
    printTimes("search_position", timeSearches(controller, positionProbes, kSearchRepeats, positionsFound, os));
    std::printf("search_position_found %d\n", int(positionsFound));
    std::fflush(stdout);
    if (os.hasError()) {
        return;
    }

    const QString gene = geneNear(session, controller, rows / 2, os);
    if (gene.isEmpty() || os.hasError()) {
        std::printf("search_gene_found 0\n");
        return;
    }
    const QList<SearchProbe> geneProbes = {{gene, VariationFilterController::SearchResult::Kind::Gene, QString(), 0}};
    bool geneFound = true;
    printTimes("search_gene", timeSearches(controller, geneProbes, kSearchRepeats, geneFound, os));
    const VariationFilterController::SearchResult result = controller.search(gene, os);
    std::printf("search_gene_found %d\nsearch_gene_rows %lld\nsearch_gene_name %s\n", int(geneFound),
                qint64(result.rows.size()), gene.toLocal8Bit().constData());
    std::fflush(stdout);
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
    const int indexStatus = indexBuild(path);
    if (indexStatus != 0) {
        return indexStatus;
    }
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    if (session == nullptr) {
        return fail(os.getError());
    }
    VariationFilterController controller(AppContext::instance->getVariationFilterRegistry());
    QElapsedTimer timer;
    // The hook's first call comes as the filters start: what went before is
    // the index build and the reading of the tracks.
    std::optional<double> filtersStart;
    controller.setProgressHook([&](int) {
        if (!filtersStart.has_value()) {
            filtersStart = seconds(timer);
        }
    });
    timer.start();
    controller.setSession(session.get(), os);
    const double attach = seconds(timer);
    controller.setProgressHook(VariationFilterController::ProgressHook());
    if (os.hasError()) {
        return fail(os.getError());
    }
    std::printf("attach_s %.3f\nrows %d\n", attach, controller.getRowCount());
    if (filtersStart.has_value()) {
        std::printf("attach_before_filters_s %.3f\nattach_filters_s %.3f\n", *filtersStart, attach - *filtersStart);
    }
    std::fflush(stdout);

    std::vector<double> times = fetchRows(controller, fetches, budget);
    if (!times.empty()) {
        const double sum = std::accumulate(times.begin(), times.end(), 0.0);
        std::sort(times.begin(), times.end());
        std::printf("fetches %zu\nfetch_ms_median %.3f\nfetch_ms_mean %.3f\nfetch_ms_max %.3f\n", times.size(),
                    times[times.size() / 2], sum / double(times.size()), times.back());
    }
    std::printf("attach_peak_mb %.0f\n", peakResidentMb());
    std::fflush(stdout);

    QList<SearchProbe> idProbes;
    searchStage(*session, controller, idProbes, os);
    sortStage("position", GixVariantSortKey::StartPos, controller, idProbes, budget, os);
    sortStage("id", GixVariantSortKey::PublicId, controller, idProbes, budget, os);
    // The order stays with the controller: the reopen shows the table order.
    controller.setSortOrder(std::nullopt, false, os);
    if (os.hasError()) {
        return fail(os.getError());
    }
    controller.detachSession();
    session.reset();
    std::printf("attached_session_mb %.1f\n", fileMb(path));
    std::fflush(stdout);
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
