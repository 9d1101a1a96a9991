#include "MorvCore/tasks/exportvariantstask.h"

#include <QTextStream>

#include <algorithm>
#include <limits>

#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/checkedwritedevice.h"
#include "MorvCore/database.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/session.h"

namespace Gix {

namespace {

// Rows read from the store at a time: the navigator's pages, larger.
constexpr qint64 kPageSize = 10000;

} // namespace

ExportVariantsTask::ExportVariantsTask(const QString& targetPath, VariantListWriter::Format format,
                                       const QString& filterName, const VariantRowSelection& selection)
    : Task(tr("Export variants"), TaskFlag::None),
      targetPath(targetPath),
      format(format),
      filterName(filterName),
      selection(selection) {
}

ExportVariantsTask::~ExportVariantsTask() = default;

void ExportVariantsTask::prepare() {
    const Session* session = AppContext::instance->getSession();
    if (session == nullptr || session->dbi() == nullptr || session->database() == nullptr) {
        stateInfo.setError(tr("No session is open"));
        return;
    }
    if (session->usesFile(targetPath)) {
        stateInfo.setError(tr("The file %1 is in use by the open session.").arg(targetPath));
        return;
    }
    sessionConnection = session->getConnection();
    genomeConnection = session->database()->getConnection();
    replacement = std::make_unique<DatabaseFileReplacement>(targetPath);
    replacement->prepare(stateInfo);
}

void ExportVariantsTask::run() {
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    GixVariantDbi* variantDbi = sessionConnection.dbi->getVariantDbi();
    GixSequenceDbi* sequenceDbi = genomeConnection.dbi->getSequenceDbi();
    tracks = FilterTableUtils::getTracksByFilterName(filterName, sessionConnection.dbi->getFilterTableDbi(),
                                                     variantDbi, stateInfo);
    qint64 total = 0;
    for (const GixVariantTrack& track : std::as_const(tracks)) {
        counts.append(std::max<qint64>(0, variantDbi->countVariants(track.id, stateInfo)));
        chromosomes.append(sequenceDbi->getSequenceObject(track.sequence, stateInfo).name);
        chromosomeOf.insert(track.id, chromosomes.last());
        total += counts.last();
    }
    const QList<VariantListWriter::Contig> contigs = VariantListWriter::genomeContigs(genomeConnection.dbi, stateInfo);
    if (format == VariantListWriter::Format::Vcf && !stateInfo.isCanceledOrFailed() &&
        !VariantListWriter::checkVcfChromosomes(contigs, chromosomes, stateInfo)) {
        return;
    }
    if (selection.rows.isEmpty()) {
        selection.rows.append({0, int(std::min<qint64>(total, std::numeric_limits<int>::max())) - 1});
    }
    for (const auto& [first, last] : std::as_const(selection.rows)) {
        toWrite += std::max(0, std::min(last, int(total) - 1) - first + 1);
    }
    if (selection.sortKey.has_value() && !stateInfo.isCanceledOrFailed()) {
        QStringList genomeOrder;
        for (const Database::Chromosome& chromosome : Database::chromosomes(genomeConnection.dbi, stateInfo)) {
            genomeOrder.append(chromosome.name);
        }
        sortedView = variantDbi->createSortedView(
            FilterTableUtils::viewTracks(tracks, chromosomes, *selection.sortKey, genomeOrder), *selection.sortKey,
            selection.descending, stateInfo);
    }
    std::unique_ptr<CheckedWriteDevice> file;
    if (!stateInfo.isCanceledOrFailed()) {
        QString reason;
        file = CheckedWriteDevice::openPath(replacement->partPath(), true, reason);
        if (file == nullptr) {
            stateInfo.setError(tr("Cannot write %1: %2").arg(targetPath, reason));
        }
    }
    if (file != nullptr) {
        QTextStream out(file.get());
        VariantListWriter writer(format, out);
        writer.writeHeader(contigs);
        for (const auto& [first, last] : std::as_const(selection.rows)) {
            if (stateInfo.isCanceledOrFailed() || file->hasFailed()) {
                break;
            }
            writeRows(first, std::min<qint64>(last, total - 1), writer);
        }
        out.flush();
        if (!file->finish() && !stateInfo.isCanceledOrFailed()) {
            stateInfo.setError(tr("Cannot write %1: %2").arg(targetPath, file->failureReason()));
        }
    }
    if (sortedView != 0) {
        GixOpStatusImpl dropStatus;
        variantDbi->dropSortedView(sortedView, dropStatus);
    }
}

// Pages of the sorted view, or of each track the rows run through.
void ExportVariantsTask::writeRows(qint64 first, qint64 last, VariantListWriter& writer) {
    GixVariantDbi* variantDbi = sessionConnection.dbi->getVariantDbi();
    qint64 trackFirstRow = 0;
    qsizetype index = 0;
    for (qint64 row = first; row <= last && !stateInfo.isCanceledOrFailed() && !writer.hasFailed();) {
        const qint64 pageSize = std::min(kPageSize, last - row + 1);
        if (sortedView != 0) {
            const QList<GixTrackVariant> page = variantDbi->getSortedViewRows(sortedView, row, pageSize, stateInfo);
            for (const GixTrackVariant& each : page) {
                writer.write(chromosomeOf.value(each.track), each.variant);
            }
            row += pageSize;
            written += page.size();
        } else {
            while (index < tracks.size() && row >= trackFirstRow + counts.at(index)) {
                trackFirstRow += counts.at(index);
                index++;
            }
            if (index == tracks.size()) {
                break;
            }
            const qint64 inTrack = std::min(pageSize, trackFirstRow + counts.at(index) - row);
            std::unique_ptr<GixDbiIterator<GixVariant>> page =
                variantDbi->getVariants(tracks.at(index).id, row - trackFirstRow, inTrack, stateInfo);
            while (page != nullptr && !stateInfo.isCanceledOrFailed() && page->hasNext()) {
                writer.write(chromosomes.at(index), page->next());
                written++;
            }
            row += inTrack;
        }
        stateInfo.setProgress(toWrite == 0 ? 100 : int(written * 100 / toWrite));
    }
}

Task::ReportResult ExportVariantsTask::report() {
    if (replacement == nullptr) {
        return ReportDone;
    }
    if (!stateInfo.isCanceledOrFailed()) {
        replacement->commit(stateInfo);
    }
    // The part file goes with the replacement unless committed.
    replacement.reset();
    return ReportDone;
}

} // namespace Gix
