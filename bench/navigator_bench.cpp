// The navigator's core units on one session file, as bench/run reports it.
// Each stage runs on this thread what the navigator's tasks run on a worker:
// the attach, what the first open of a session costs (the inputs described,
// the filter shown computed when its stored results do not answer, which for
// a new session showing "All" computes nothing, its view opened and the
// choice noted, as ShowFilterTask does); row fetches at random rows of the
// "All" view, each read as the SNP table reads it (a window of 200 rows,
// then the row's cells); the search indexes built on the "All" view, as its
// first search builds them; searches by id, position and gene name; sorts of
// the "All" view by position and by id, each with fetches and id searches in
// the sorted view; each of the region and gene filters computed once at its
// default parameters, what choosing it first costs; then the reopen, as the
// window's next start does it: load and open the filter shown again, which
// finds its results still answering and writes nothing.
//
//   navigator_bench SESSION.morvs [FETCHES [SECONDS]]
//
// FETCHES random rows (20 by default) plus the last row, stopping early once
// SECONDS (60 by default) of fetching have passed. The stages write into the
// session: give it a copy. Prints "key value" lines.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/applicationservices.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantsearch.h"
#include "MorvCore/view/variantview.h"
#include "peakmemory.h"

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
constexpr qint64 kEndDistance = 100;
// The bench's VCFs give one SNP in twenty the id ".", which is no id to look for.
const char* const kNoId = ".";
// The genome's genes are looked for in this many bases from a middle SNP on.
constexpr qint64 kGeneWindow = 1000000;
// What the SNP table reads at a time (SnpTableModel::kWindowSize), and so
// what a sort or an open shows first.
constexpr qint64 kWindowSize = 200;
// The filters computed once each, as choosing them first computes them.
const char* const kComputedFilters[] = {VariationFilterRegistry::kRegionFilterId,
                                        VariationFilterRegistry::kGeneFilterId};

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


double fileMb(const QString& path) {
    return double(QFileInfo(path).size()) / (1024 * 1024);
}

QByteArray fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return QByteArray();
    }
    return hash.result();
}

void printTimes(const char* key, const std::vector<double>& times) {
    if (times.empty()) {
        return;
    }
    const double sum = std::accumulate(times.begin(), times.end(), 0.0);
    std::printf("%s_count %zu\n%s_ms_median %.3f\n%s_ms_mean %.3f\n%s_ms_max %.3f\n", key, times.size(), key,
                median(times), key, sum / double(times.size()), key, *std::max_element(times.begin(), times.end()));
}

GixDbiConnection genomeOf(const Session& session) {
    const Database* genome = session.database();
    return genome == nullptr ? GixDbiConnection() : genome->getConnection();
}

// One row of `view`; an empty one when it cannot be read.
VariantRow rowAt(const VariantView& view, qint64 row, GixOpStatus& os) {
    VariantRow found;
    view.readRows(
        row, 1,
        [&](qint64, const VariantRow& variantRow) {
            found = variantRow;
            return true;
        },
        os);
    return found;
}

// Reads rows as the SNP table does: the window of kWindowSize rows from a
// row on when it lies after the row read before, else the window ending at
// it; then the row's cells.
class TableReader {
public:
    explicit TableReader(const VariantView& view) : view(view) {}

    // The cells' texts, joined; what the table would paint of the row.
    QString read(qint64 row, GixOpStatus& os) {
        const bool forward = lastRead < row;
        lastRead = row;
        const qint64 first = forward ? row : std::max<qint64>(0, row - (kWindowSize - 1));
        const qint64 count = std::min(forward ? kWindowSize : row - first + 1, view.rowCount() - first);
        VariantRow wanted;
        view.readRows(
            first, count,
            [&](qint64 index, const VariantRow& variantRow) {
                if (index == row) {
                    wanted = variantRow;
                }
                return true;
            },
            os);
        QString cells;
        const VariantColumns& columns = view.columns();
        for (const VariantColumn* column : columns.select(columns.defaultIds())) {
            cells += column->text(wanted);
        }
        return cells;
    }

private:
    const VariantView& view;
    qint64 lastRead = 0;
};

// Milliseconds per fetch, at most `count` random rows and then the last one,
// within `budget` seconds.
std::vector<double> fetchRows(const VariantView& view, int count, double budget, GixOpStatus& os) {
    std::vector<double> times;
    const qint64 rows = view.rowCount();
    if (rows == 0) {
        return times;
    }
    TableReader table(view);
    std::mt19937 generator(kRowSeed);
    std::uniform_int_distribution<qint64> anyRow(0, rows - 1);
    QElapsedTimer total;
    total.start();
    for (int i = 0; i <= count && seconds(total) < budget && !os.hasError(); i++) {
        const qint64 row = i == count ? rows - 1 : anyRow(generator);
        QElapsedTimer timer;
        timer.start();
        table.read(row, os);
        times.push_back(seconds(timer) * 1000);
    }
    return times;
}

// The filter a session shows as the navigator picks it: the one it noted
// last ("All" when none), at the parameters it stores for it (its defaults
// when none); a copy, as the navigator's task gets one.
std::unique_ptr<VariationFilter> shownFilter(GixDbi* session) {
    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    const QString shownLast = SessionFilterState::storedCurrentFilter(session);
    VariationFilter* shown = registry->getFilter(QLatin1String(VariationFilterRegistry::kAllVariantsId));
    for (VariationFilter* filter : registry->getFilters()) {
        if (filter->getFilterName() == shownLast) {
            shown = filter;
        }
    }
    std::unique_ptr<VariationFilter> copy = shown->clone();
    const std::optional<QVariantMap> stored = SessionFilterState::storedParameters(session, copy->getFilterName());
    if (stored.has_value()) {
        copy->setParameters(*stored);
    }
    return copy;
}

// The parts of showing a filter, in seconds.
struct ShowTimes {
    double inputs = 0;
    double compute = 0;
    double open = 0;
    double note = 0;
    bool computed = false;
    double total() const { return inputs + compute + open + note; }
};

// What the navigator's task does to show the filter a session shows: the
// inputs described, the filter computed when its stored results do not
// answer them, its view opened in table order, the choice noted (written
// only when it changes).
std::unique_ptr<VariantView> showFilter(const Session& session, ShowTimes& times, GixOpStatus& os) {
    GixDbi* dbi = session.dbi();
    const GixDbiConnection genome = genomeOf(session);
    std::unique_ptr<VariationFilter> filter = shownFilter(dbi);
    QElapsedTimer timer;
    timer.start();
    qint64 variants = 0;
    const QString inputs = SessionFilterState::describeInputs(dbi, genome.dbi, variants, os);
    times.inputs = seconds(timer);
    if (os.hasError()) {
        return nullptr;
    }
    const QString name = filter->getFilterName();
    timer.restart();
    if (SessionFilterState::storesResults(name) && !SessionFilterState::storesResultsFor(dbi, *filter, inputs)) {
        times.computed = true;
        FilterRunner::computeResults(*filter, dbi, genome.dbi, os);
    }
    times.compute = seconds(timer);
    if (os.hasError()) {
        return nullptr;
    }
    timer.restart();
    std::unique_ptr<VariantView> view =
        VariantView::open(session.getConnection(), genome, name, std::nullopt, false, os);
    times.open = seconds(timer);
    if (view == nullptr || os.hasError()) {
        return nullptr;
    }
    timer.restart();
    SessionFilterState::storeCurrentFilter(dbi, name, os);
    times.note = seconds(timer);
    return view;
}

// The search indexes built on the "All" view as its first search builds
// them, with the file's size before and after.
void indexStage(const VariantView& view, const QString& path, GixOpStatus& os) {
    const double before = fileMb(path);
    const bool present = !VariantSearch::needsIndexes(view, os);
    if (os.hasError()) {
        return;
    }
    QElapsedTimer timer;
    timer.start();
    VariantSearch::buildIndexes(view, os);
    const double build = seconds(timer);
    if (os.hasError()) {
        return;
    }
    const double after = fileMb(path);
    std::printf("index_present_before %d\nindex_build_s %.3f\nsession_mb %.1f\nindexed_session_mb %.1f\n"
                "index_mb %.1f\n",
                int(present), build, before, after, after - before);
    std::fflush(stdout);
}

// What one search is to find: the row's id or its position.
struct SearchProbe {
    QString text;
    VariantSearchResult::Kind kind = VariantSearchResult::Kind::NotFound;
    QString publicId;
    qint64 position = 0;
};

// The first row at or after `row` whose SNP has an id; -1 when none has.
qint64 rowWithId(const VariantView& view, qint64 row, GixOpStatus& os) {
    qint64 found = -1;
    view.readRows(
        row, view.rowCount() - row,
        [&](qint64 index, const VariantRow& variantRow) {
            const QString& id = variantRow.variant.publicId;
            if (id.isEmpty() || id == QLatin1String(kNoId)) {
                return true;
            }
            found = index;
            return false;
        },
        os);
    return found;
}

// Whether `result` is what `probe` looks for: a row of the SNP with its id,
// or one at its position (a bare position also matches on every other
// chromosome). A gene search only has to find the gene.
bool found(const VariantView& view, const SearchProbe& probe, const VariantSearchResult& result, GixOpStatus& os) {
    if (result.kind != probe.kind) {
        return false;
    }
    switch (probe.kind) {
    case VariantSearchResult::Kind::PublicId:
        return std::any_of(result.rows.cbegin(), result.rows.cend(), [&](qint64 row) {
            return rowAt(view, row, os).variant.publicId == probe.publicId;
        });
    case VariantSearchResult::Kind::Position:
        return std::any_of(result.rows.cbegin(), result.rows.cend(),
                           [&](qint64 row) { return rowAt(view, row, os).variant.startPos == probe.position; });
    default:
        return true;
    }
}

// Milliseconds per search, every probe `repeats` times in turn; `allFound`
// turns false at a search that misses.
std::vector<double> timeSearches(const VariantView& view, const QList<SearchProbe>& probes, int repeats,
                                 bool& allFound, GixOpStatus& os) {
    std::vector<double> times;
    for (int repeat = 0; repeat < repeats; repeat++) {
        for (const SearchProbe& probe : probes) {
            QElapsedTimer timer;
            timer.start();
            const VariantSearchResult result = VariantSearch::search(view, probe.text, os);
            times.push_back(seconds(timer) * 1000);
            if (os.hasError()) {
                return times;
            }
            allFound = allFound && found(view, probe, result, os);
        }
    }
    return times;
}

// The name of a gene of the genome near `row`, read through the genome's
// feature store; empty when there is none.
QString geneNear(const VariantView& view, qint64 row, GixOpStatus& os) {
    GixFeatureDbi* featureDbi = view.genomeDbi() == nullptr ? nullptr : view.genomeDbi()->getFeatureDbi();
    if (featureDbi == nullptr) {
        return QString();
    }
    const VariantRow middle = rowAt(view, row, os);
    const GixRegion window(middle.variant.startPos, kGeneWindow);
    for (const GeneInfo& gene : findGenes(window, middle.track.sequence, featureDbi, os)) {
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

// The "All" view sorted by `key`, as the navigator's sort task makes it,
// timed until the table's first window is read; then random fetches and id
// searches in the sorted view, the first search apart.
void sortStage(const char* name, GixVariantSortKey key, const VariantView& all, const QList<SearchProbe>& idProbes,
               double budget, GixOpStatus& os) {
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<VariantView> view = all.sorted(key, false, os);
    std::vector<GixVariant> page;
    if (view != nullptr && !os.hasError()) {
        view->readRows(
            0, kWindowSize,
            [&](qint64, const VariantRow& row) {
                page.push_back(row.variant);
                return true;
            },
            os);
    }
    const double sorted = seconds(timer);
    if (view == nullptr || os.hasError()) {
        return;
    }
    bool inOrder = !page.empty();
    for (size_t i = 1; i < page.size(); i++) {
        inOrder = inOrder && ordered(page[i - 1], page[i], key);
    }
    std::printf("sort_%s_s %.3f\nsort_%s_rows %lld\nsort_%s_ordered %d\nsort_%s_peak_mb %.0f\n", name, sorted, name,
                view->rowCount(), name, int(inOrder), name, peakResidentMb());
    std::fflush(stdout);

    const std::string fetchKey = std::string("sort_") + name + "_fetch";
    printTimes(fetchKey.c_str(), fetchRows(*view, kSortedFetches, budget, os));
    if (idProbes.isEmpty() || os.hasError()) {
        return;
    }
    bool allFound = true;
    const std::vector<double> first = timeSearches(*view, idProbes.mid(0, 1), 1, allFound, os);
    const std::vector<double> again = timeSearches(*view, idProbes, kSearchRepeats, allFound, os);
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
void searchStage(const VariantView& view, QList<SearchProbe>& idProbes, GixOpStatus& os) {
    const qint64 rows = view.rowCount();
    if (rows == 0) {
        return;
    }
    const qint64 lateRow = std::max<qint64>(0, rows - kEndDistance);
    for (qint64 row : {rowWithId(view, rows / 2, os), rowWithId(view, lateRow, os)}) {
        if (row < 0) {
            continue;
        }
        const GixVariant variant = rowAt(view, row, os).variant;
        idProbes.append({variant.publicId, VariantSearchResult::Kind::PublicId, variant.publicId, variant.startPos});
    }
    // "CHROM:POS" of the middle row, the bare position of the later one.
    const VariantRow middle = rowAt(view, rows / 2, os);
    const GixVariant late = rowAt(view, lateRow, os).variant;
    const QString middleText = middle.chromosome + QLatin1Char(':') + QString::number(middle.variant.startPos);
    const QList<SearchProbe> positionProbes = {
        {middleText, VariantSearchResult::Kind::Position, QString(), middle.variant.startPos},
        {QString::number(late.startPos), VariantSearchResult::Kind::Position, QString(), late.startPos},
    };
    if (os.hasError()) {
        return;
    }

    bool idsFound = true;
    printTimes("search_id", timeSearches(view, idProbes, kSearchRepeats, idsFound, os));
    std::printf("search_id_found %d\n", int(idsFound && !idProbes.isEmpty()));
    bool positionsFound = true;
    printTimes("search_position", timeSearches(view, positionProbes, kSearchRepeats, positionsFound, os));
    std::printf("search_position_found %d\n", int(positionsFound));
    std::fflush(stdout);
    if (os.hasError()) {
        return;
    }

    const QString gene = geneNear(view, rows / 2, os);
    if (gene.isEmpty() || os.hasError()) {
        std::printf("search_gene_found 0\n");
        return;
    }
    const QList<SearchProbe> geneProbes = {{gene, VariantSearchResult::Kind::Gene, QString(), 0}};
    bool geneFound = true;
    printTimes("search_gene", timeSearches(view, geneProbes, kSearchRepeats, geneFound, os));
    const VariantSearchResult result = VariantSearch::search(view, gene, os);
    std::printf("search_gene_found %d\nsearch_gene_rows %lld\nsearch_gene_name %s\n", int(geneFound),
                qint64(result.rows.size()), gene.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Each of the region and gene filters at its default parameters computed
// and stored once, what choosing it first in the navigator computes, with
// the rows of its view and the file's size after it.
void computeStage(const Session& session, const QString& path, GixOpStatus& os) {
    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    const GixDbiConnection genome = genomeOf(session);
    for (const char* id : kComputedFilters) {
        VariationFilter* registered = registry->getFilter(QLatin1String(id));
        if (registered == nullptr) {
            continue;
        }
        const std::unique_ptr<VariationFilter> filter = registered->clone();
        QElapsedTimer timer;
        timer.start();
        FilterRunner::computeResults(*filter, session.dbi(), genome.dbi, os);
        const double computed = seconds(timer);
        if (os.hasError()) {
            return;
        }
        const std::unique_ptr<VariantView> view =
            VariantView::open(session.getConnection(), genome, filter->getFilterName(), std::nullopt, false, os);
        if (view == nullptr || os.hasError()) {
            return;
        }
        std::printf("compute_%s_s %.3f\ncompute_%s_rows %lld\ncompute_%s_session_mb %.1f\ncompute_%s_peak_mb %.0f\n",
                    id, computed, id, view->rowCount(), id, fileMb(path), id, peakResidentMb());
        std::fflush(stdout);
    }
}

// The window's next start: the session loaded again and the filter it
// shows opened, which finds its stored results still answering, until the
// table's first window is read. The file's bytes must come out unchanged.
int reopen(const QString& path) {
    const QByteArray before = fileDigest(path);
    QElapsedTimer timer;
    timer.start();
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    if (session == nullptr) {
        return fail(os.getError());
    }
    ShowTimes times;
    std::unique_ptr<VariantView> view = showFilter(*session, times, os);
    if (view != nullptr && view->rowCount() > 0) {
        TableReader(*view).read(0, os);
    }
    const double reopened = seconds(timer);
    if (os.hasError()) {
        return fail(os.getError());
    }
    view.reset();
    session.reset();
    std::printf("reopen_s %.3f\nreopen_computed %d\nreopen_unchanged %d\n", reopened, int(times.computed),
                int(!before.isEmpty() && before == fileDigest(path)));
    return 0;
}

int runBenchmark(const QString& path, int fetches, double budget) {
    const double createdMb = fileMb(path);
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    if (session == nullptr) {
        return fail(os.getError());
    }
    ShowTimes times;
    std::unique_ptr<VariantView> all = showFilter(*session, times, os);
    if (all == nullptr || os.hasError()) {
        return fail(os.hasError() ? os.getError() : QStringLiteral("no view of %1").arg(path));
    }
    std::printf("attach_s %.3f\nrows %lld\nattach_inputs_s %.3f\nattach_compute_s %.3f\nattach_computed %d\n"
                "attach_open_s %.3f\nattach_note_s %.3f\ncreated_session_mb %.1f\nattached_session_mb %.1f\n",
                times.total(), all->rowCount(), times.inputs, times.compute, int(times.computed), times.open,
                times.note, createdMb, fileMb(path));
    std::fflush(stdout);

    std::vector<double> fetched = fetchRows(*all, fetches, budget, os);
    if (os.hasError()) {
        return fail(os.getError());
    }
    if (!fetched.empty()) {
        const double sum = std::accumulate(fetched.begin(), fetched.end(), 0.0);
        std::sort(fetched.begin(), fetched.end());
        std::printf("fetches %zu\nfetch_ms_median %.3f\nfetch_ms_mean %.3f\nfetch_ms_max %.3f\n", fetched.size(),
                    fetched[fetched.size() / 2], sum / double(fetched.size()), fetched.back());
    }
    std::printf("attach_peak_mb %.0f\n", peakResidentMb());
    std::fflush(stdout);

    indexStage(*all, path, os);
    QList<SearchProbe> idProbes;
    searchStage(*all, idProbes, os);
    sortStage("position", GixVariantSortKey::StartPos, *all, idProbes, budget, os);
    sortStage("id", GixVariantSortKey::PublicId, *all, idProbes, budget, os);
    if (os.hasError()) {
        return fail(os.getError());
    }
    computeStage(*session, path, os);
    if (os.hasError()) {
        return fail(os.getError());
    }
    all.reset();
    session.reset();
    std::printf("filtered_session_mb %.1f\n", fileMb(path));
    std::fflush(stdout);
    return reopen(path);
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
