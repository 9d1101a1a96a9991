// The whole-record reads of a cohort-shaped session, as bench/run reports
// them:
//
//   cohort_bench SESSION.morvs record POS[,POS...]
//       the report's read of one record with all its samples, at each
//       position: the record and its samples read from the session, every
//       sample's genotype as numbers and as alleles, every FORMAT value as
//       text, and the genotype counts and the alternate allele frequency:
//       more than the report, whose Samples table makes the cells of the
//       rows on screen only.
//   cohort_bench SESSION.morvs sort FIELD[,FIELD...]
//       the "All" view sorted by each field (QUAL, INFO/TAG), timed until its
//       first window of rows is read, as the navigator's sort task makes it.
//
// Prints "key value" lines; reads the session without writing it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/applicationservices.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/vcf/vcfrecord.h"
#include "peakmemory.h"

using namespace Gix;

namespace {

// What the SNP table reads at a time, and so what a sort shows first.
constexpr qint64 kWindowSize = 200;

int fail(const QString& message) {
    std::fprintf(stderr, "cohort_bench: error: %s\n", message.toLocal8Bit().constData());
    return 1;
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}


void printTimes(const char* key, std::vector<double> times) {
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%s_count %zu\n%s_ms_median %.3f\n%s_ms_max %.3f\n", key, times.size(), key, times[times.size() / 2],
                key, times.back());
}

std::unique_ptr<VariantView> allView(const Session& session, GixOpStatus& os) {
    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    VariationFilter* all = registry == nullptr ? nullptr
                                               : registry->getFilter(QLatin1String(VariationFilterRegistry::kAllVariantsId));
    const Database* genome = session.database();
    if (all == nullptr || genome == nullptr) {
        os.setError(QStringLiteral("no \"All\" filter or no genome database"));
        return nullptr;
    }
    return VariantView::open(session.getConnection(), genome->getConnection(), all->getFilterName(), std::nullopt,
                             false, os);
}

// What the report shows of one record: the values read, the genotype
// counts made. Returns the samples read.
int readForReport(VariantRecordDbi* records, const VariantRow& row, GixOpStatus& os) {
    const QList<GixVariantRecord> found = records->getRecords({row.variant.recordId}, true, os);
    if (os.hasError()) {
        return 0;
    }
    if (found.isEmpty() || found.first().id == 0) {
        os.setError(QStringLiteral("the session keeps no record of the variant at %1:%2")
                        .arg(row.chromosome)
                        .arg(row.variant.startPos));
        return 0;
    }
    VcfRecord record;
    if (!record.read(found.first())) {
        os.setError(QStringLiteral("record %1 does not decode").arg(row.variant.recordId));
        return 0;
    }
    const QList<int> keys = record.formatKeys();
    qint64 homRef = 0, het = 0, homAlt = 0, missing = 0, alternates = 0, alleles = 0;
    qint64 textBytes = 0;
    for (int sample = 0; sample < record.sampleCount(); sample++) {
        const VcfGenotype genotype = record.genotype(sample);
        textBytes += genotype.numbers().size() + genotype.bases(row.variant.refData, row.variant.obsData).size();
        for (int key : keys) {
            textBytes += record.format(key, sample).toText().size();
        }
        int alt = 0, called = 0;
        for (int allele : genotype.alleles) {
            if (allele >= 0) {
                called++;
                alt += allele > 0;
            }
        }
        alternates += alt;
        alleles += called;
        if (called < genotype.alleles.size() || called == 0) {
            missing++;
        } else if (alt == 0) {
            homRef++;
        } else if (alt == called) {
            homAlt++;
        } else {
            het++;
        }
    }
    // Kept, so that nothing of the work is left out.
    volatile double frequency = alleles == 0 ? 0.0 : double(alternates) / double(alleles);
    volatile qint64 shown = homRef + het + homAlt + missing + textBytes;
    (void)frequency;
    (void)shown;
    return record.sampleCount();
}

int recordStage(const Session& session, const QStringList& positionTexts) {
    GixOpStatusImpl os;
    QSet<qint64> wanted;
    for (const QString& text : positionTexts) {
        wanted.insert(text.toLongLong());
    }
    const std::unique_ptr<VariantView> view = allView(session, os);
    if (view == nullptr || os.hasError()) {
        return fail(os.getError());
    }
    // The rows at the positions, found untimed: the report is given its row.
    QHash<qint64, VariantRow> rows;
    view->readRows(
        0, view->rowCount(),
        [&](qint64, const VariantRow& row) {
            if (wanted.contains(row.variant.startPos) && !rows.contains(row.variant.startPos)) {
                rows.insert(row.variant.startPos, row);
            }
            return true;
        },
        os);
    if (os.hasError()) {
        return fail(os.getError());
    }
    // The session's fields, read once as the report's owner reads them.
    const std::shared_ptr<const VariantFields> fields = VariantFields::read(session.dbi(), os);
    VariantRecordDbi* records = session.dbi()->getVariantRecordDbi();
    if (fields == nullptr || records == nullptr || os.hasError()) {
        return fail(os.hasError() ? os.getError() : QStringLiteral("the session keeps no records"));
    }
    std::vector<double> times;
    qint64 genotypes = 0;
    for (const QString& text : positionTexts) {
        const auto row = rows.constFind(text.toLongLong());
        if (row == rows.constEnd()) {
            return fail(QStringLiteral("no record at %1").arg(text));
        }
        QElapsedTimer timer;
        timer.start();
        genotypes += readForReport(records, *row, os);
        times.push_back(milliseconds(timer));
        if (os.hasError()) {
            return fail(os.getError());
        }
    }
    printTimes("record", times);
    std::printf("record_genotypes %lld\nrecord_samples %lld\nrecord_peak_mb %.0f\n", genotypes,
                qint64(fields->samples().size()), peakResidentMb());
    return 0;
}

// The column id of a field named in bcftools query's words: QUAL, INFO/TAG.
QString columnId(const QString& field) {
    if (field == QLatin1String("QUAL")) {
        return QStringLiteral("qual");
    }
    if (field.startsWith(QLatin1String("INFO/"))) {
        return QLatin1String(VariantColumns::kInfoPrefix) + field.mid(5);
    }
    return QString();
}

// The "All" view sorted by each field as the navigator's sort task sorts it,
// timed until its first window is read with what the column shows; the
// check: that window ascends, missing values last.
int sortStage(const Session& session, const QStringList& fieldNames) {
    GixOpStatusImpl os;
    const std::unique_ptr<VariantView> view = allView(session, os);
    if (view == nullptr || os.hasError()) {
        return fail(os.getError());
    }
    for (const QString& field : fieldNames) {
        const QString id = columnId(field);
        const VariantColumn* column = view->columns().find(id);
        if (column == nullptr || !column->number) {
            return fail(QStringLiteral("no numeric column %1 (%2)").arg(field, id));
        }
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<VariantView> sorted = view->sortedBy(id, false, os);
        std::vector<std::optional<double>> page;
        if (sorted != nullptr && !os.hasError()) {
            sorted->readRows(
                0, kWindowSize, column->reads,
                [&](qint64, const VariantRow& row) {
                    page.push_back(column->number(row));
                    return true;
                },
                os);
        }
        const double elapsed = milliseconds(timer) / 1000;
        if (sorted == nullptr || os.hasError()) {
            return fail(os.hasError() ? os.getError() : QStringLiteral("no view sorted by %1").arg(field));
        }
        bool inOrder = !page.empty();
        for (size_t i = 1; i < page.size(); i++) {
            const std::optional<double>& before = page[i - 1];
            const std::optional<double>& after = page[i];
            inOrder = inOrder && (!after.has_value() || (before.has_value() && *before <= *after));
        }
        const QByteArray key = "sort_" + field.toLatin1().replace('/', '_');
        std::printf("%s_s %.3f\n%s_rows %lld\n%s_ordered %d\n%s_peak_mb %.0f\n", key.constData(), elapsed,
                    key.constData(), sorted->rowCount(), key.constData(), int(inOrder), key.constData(),
                    peakResidentMb());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 3 || (arguments.at(1) != QLatin1String("record") && arguments.at(1) != QLatin1String("sort"))) {
        std::fputs("usage: cohort_bench SESSION.morvs record POS[,POS...] | sort FIELD[,FIELD...]\n", stderr);
        return 2;
    }
    ApplicationServices services;
    services.start(QCoreApplication::arguments());
    int status = 0;
    {
        GixOpStatusImpl os;
        std::unique_ptr<Session> session = Session::load(GUrl(arguments.first()), os);
        if (session == nullptr) {
            status = fail(os.getError());
        } else if (arguments.at(1) == QLatin1String("record")) {
            status = recordStage(*session, arguments.at(2).split(QLatin1Char(',')));
        } else {
            status = sortStage(*session, arguments.at(2).split(QLatin1Char(',')));
        }
    }
    services.stop();
    return status;
}
