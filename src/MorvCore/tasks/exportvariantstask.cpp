#include "MorvCore/tasks/exportvariantstask.h"

#include <QFile>
#include <QTextStream>

#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/appcontext.h"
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
                                       const QString& filterName)
    : Task(tr("Export variants"), TaskFlag::None), targetPath(targetPath), format(format), filterName(filterName) {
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
    const QList<GixVariantTrack> tracks =
        FilterTableUtils::getTracksByFilterName(filterName, sessionConnection.dbi->getFilterTableDbi(), variantDbi,
                                                stateInfo);
    QList<qint64> counts;
    qint64 total = 0;
    for (const GixVariantTrack& track : tracks) {
        counts.append(std::max<qint64>(0, variantDbi->countVariants(track.id, stateInfo)));
        total += counts.last();
    }
    QFile file(replacement->partPath());
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        stateInfo.setError(tr("Cannot write %1: %2").arg(targetPath, file.errorString()));
        return;
    }
    QTextStream out(&file);
    VariantListWriter writer(format, out);
    writer.writeHeader(VariantListWriter::genomeContigs(genomeConnection.dbi, stateInfo));
    qint64 written = 0;
    for (qsizetype index = 0; index < tracks.size(); index++) {
        const GixVariantTrack& track = tracks.at(index);
        const QString chromosome = sequenceDbi->getSequenceObject(track.sequence, stateInfo).name;
        for (qint64 offset = 0; offset < counts.at(index) && !stateInfo.isCanceledOrFailed(); offset += kPageSize) {
            std::unique_ptr<GixDbiIterator<GixVariant>> page =
                variantDbi->getVariants(track.id, offset, kPageSize, stateInfo);
            while (page != nullptr && !stateInfo.isCanceledOrFailed() && page->hasNext()) {
                writer.write(chromosome, page->next());
                written++;
            }
            stateInfo.setProgress(total == 0 ? 100 : int(written * 100 / total));
        }
        if (stateInfo.isCanceledOrFailed()) {
            return;
        }
    }
    out.flush();
    if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        stateInfo.setError(tr("Cannot write %1: %2").arg(targetPath, file.errorString()));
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
