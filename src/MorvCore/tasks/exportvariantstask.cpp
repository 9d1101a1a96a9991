/*
 * Streams the chosen variant rows to a file in three stages that share the members: prepare()
 * keeps the session's two connections and picks a part file, run() passes rows from a VariantView
 * through a VariantRowWriter into that part file, and report() commits or drops it. Errors and
 * cancellation travel in stateInfo, which is tested before each costly step and decides in the end
 * whether the target is replaced.
 */
#include "MorvCore/tasks/exportvariantstask.h"

#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <utility>

#include "GixCore/globals/appcontext.h"
#include "GixCore/util/checkedwritedevice.h"
#include "MorvCore/database.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/session.h"
#include "MorvCore/vcfannotator.h"
#include "MorvCore/view/variantrowwriter.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

ExportVariantsTask::ExportVariantsTask(const QString& targetPath, VariantListWriter::Format format,
                                       const QString& filterName, const VariantRowSelection& selection)
    : Task(tr("Export variants"), TaskFlag::None),
      targetPath(targetPath),
      format(format),
      filterName(filterName),
      selection(selection) {
}

// Defined here because the header only forward-declares DatabaseFileReplacement, and unique_ptr
// needs the complete type to delete it.
ExportVariantsTask::~ExportVariantsTask() = default;

void ExportVariantsTask::prepare() {
    const Session* session = AppContext::instance->getSession();
    if (session == nullptr || session->dbi() == nullptr || session->database() == nullptr) {
        stateInfo.setError(tr("No session is open"));
        return;
    }
    // Committing over a file the session has open would replace its database. Returning here
    // leaves `replacement` null, which report() accepts.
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
    // After a refusal in prepare() there is no `replacement`, and the code below dereferences it
    // unchecked.
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    // Unsorted first: a VCF that cannot be written is refused before a sort
    // is paid for.
    std::unique_ptr<VariantView> view =
        VariantView::open(sessionConnection, genomeConnection, filterName, std::nullopt, false, stateInfo);
    if (view == nullptr) {
        return;
    }
    const QList<VariantListWriter::Contig> contigs = VariantListWriter::genomeContigs(genomeConnection.dbi, stateInfo);
    QStringList chromosomes;
    for (const VariantView::Track& track : view->tracks()) {
        chromosomes.append(track.chromosome);
    }
    if (format == VariantListWriter::Format::Vcf && !stateInfo.isCanceledOrFailed() &&
        !VariantListWriter::checkVcfChromosomes(contigs, chromosomes, stateInfo)) {
        return;
    }
    if (!selection.sortColumn.isEmpty()) {
        view = view->sortedBy(selection.sortColumn, selection.descending, stateInfo);
    }
    if (view == nullptr || stateInfo.isCanceledOrFailed()) {
        return;
    }
    const qint64 total = view->rowCount();
    QList<std::pair<qint64, qint64>> ranges;
    // No rows selected means the whole view; an empty view gives {0, -1}, which counts as no rows.
    if (selection.rows.isEmpty()) {
        ranges.append({0, total - 1});
    }
    for (const auto& [first, last] : std::as_const(selection.rows)) {
        // The end is clipped to the view: with 10 rows, {5, 20} becomes {5, 9}.
        ranges.append({first, std::min<qint64>(last, total - 1)});
    }
    qint64 toWrite = 0;
    for (const auto& [first, last] : std::as_const(ranges)) {
        // A range starting past the end turns negative once clipped, {12, 15} of 10 rows becoming
        // {12, 9}, and must not lower the total.
        toWrite += std::max<qint64>(0, last - first + 1);
    }
    QString reason;
    std::unique_ptr<CheckedWriteDevice> file = CheckedWriteDevice::openPath(replacement->partPath(), true, reason);
    if (file == nullptr) {
        stateInfo.setError(tr("Cannot write %1: %2").arg(targetPath, reason));
        return;
    }
    QTextStream out(file.get());
    QList<VariantColumn> columns;
    for (const VariantColumn* column : view->columns().select(selection.columns)) {
        columns.append(*column);
    }
    VariantRowWriter writer(format, out, columns);
    writer.keepRecords(sessionConnection.dbi, stateInfo);
    std::unique_ptr<VcfAnnotator> annotator;
    if (format == VariantListWriter::Format::Vcf) {
        annotator = std::make_unique<VcfAnnotator>(genomeConnection.dbi, stateInfo);
        // Registered before writeHeader(), as the field brings a header line of its own.
        writer.addInfoField(VcfAnnotator::headerLine(), annotator->recordAmendment(stateInfo));
    }
    writer.writeHeader(contigs);
    qint64 written = 0;
    const VariantView::RowSink writeRow = [&](qint64, const VariantRow& row) {
        writer.write(row);
        // `written` runs on across the ranges, so the percentage covers the whole selection: 1000
        // rows of 4000 give 25. The division is reached only after a row was written.
        if (++written % VariantView::kPageSize == 0) {
            stateInfo.setProgress(int(written * 100 / toWrite));
        }
        return !stateInfo.isCanceledOrFailed() && !writer.hasFailed();
    };
    for (const auto& [first, last] : std::as_const(ranges)) {
        if (stateInfo.isCanceledOrFailed() || file->hasFailed()) {
            break;
        }
        view->readRows(first, last - first + 1, writer.reads(), writeRow, stateInfo);
    }
    // The order matters: the writer ends its output, the stream's buffer is flushed to the device,
    // and only then can the device's finish() judge the complete file. An earlier error or a
    // cancellation is not overwritten by the write failure.
    writer.finish();
    stateInfo.setProgress(100);
    out.flush();
    if (!file->finish() && !stateInfo.isCanceledOrFailed()) {
        stateInfo.setError(tr("Cannot write %1: %2").arg(targetPath, file->failureReason()));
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
