/*
 * Prints a tab-separated summary of one SQLite file that holds either a genome database or a
 * session. run() opens the file, tells the two apart by a marker property, and passes the
 * connection to printGenome() or printSession(); the latter also loads the whole session, as it
 * needs the genome's sequence names. All steps share one status object: the printers stop once it
 * holds an error, and run() makes the exit code from it. Lines written before an error stay in the
 * output.
 */
#include "cli/infocommand.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/inputfilecheck.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "cli/tsvfield.h"

namespace Gix {

namespace {

// On an unreadable file the connection comes back empty with the reason in os, so the caller must
// check os before it touches dbi.
GixDbiConnection openExisting(const QString& path, GixOpStatus& os) {
    if (!InputFileCheck::isReadable(path, os)) {
        return GixDbiConnection();
    }
    return GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), GUrl(path).getURLString()), false, os);
}

void printGenome(GixDbi* dbi, QTextStream& out, GixOpStatus& os) {
    out << "genome database\n";
    const QList<GixDataId> ids = dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os);
    for (const GixDataId& id : ids) {
        const GixSequence sequence = dbi->getSequenceDbi()->getSequenceObject(id, os);
        GixFeatureQuery genes;
        genes.sequenceId = id;
        genes.topLevelOnly = true;
        const qint64 geneCount = dbi->getFeatureDbi()->countFeatures(genes, os);
        // Checked after the queries and before the row is written, so a sequence that could not be
        // read gives no row.
        if (os.hasError()) {
            return;
        }
        out << "sequence\t" << tsvField(sequence.name) << '\t' << sequence.length << '\t' << geneCount << '\n';
    }
}

// "SNV=17; SNV,insertion=1": the track's records by their kinds, in the
// order of the kinds' masks.
QString kindCounts(VariantRecordDbi* records, const GixDataId& track, GixOpStatus& os) {
    // The hash has no order of its own; sorting the masks makes the text the same on each run.
    // Records with mask 0 are shown as "none": two of them and 17 SNVs give "none=2; SNV=17".
    const QHash<int, qint64> counts = records->countKinds({track}, os);
    QList<int> masks = counts.keys();
    std::sort(masks.begin(), masks.end());
    QStringList parts;
    for (const int mask : std::as_const(masks)) {
        const QString name = mask == 0 ? QStringLiteral("none") : VariantKinds::names(mask);
        parts.append(name + QLatin1Char('=') + QString::number(counts.value(mask)));
    }
    return parts.join(QStringLiteral("; "));
}

// A session whose genome database is gone, or does not hold the session's
// chromosomes, fails: its tracks could not be named, and a listing of "?"
// would pass for an answer.
void printSession(GixDbi* dbi, const QString& path, QTextStream& out, GixOpStatus& os) {
    // Read through the connection already open, so that a missing genome file is reported by its
    // path before Session::load() is tried.
    const QString genomePath = Session::genomeDatabasePath(dbi, GUrl(path).getURLString(), os);
    if (!os.hasError() && !QFileInfo(genomePath).isFile()) {
        os.setError(QObject::tr("No such file: %1").arg(genomePath));
    }
    if (os.hasError()) {
        return;
    }
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    if (session == nullptr || os.hasError()) {
        return;
    }
    GixVariantDbi* variantDbi = session->dbi()->getVariantDbi();
    out << "session\n" << "genome\t" << tsvField(session->database()->dbi()->getDbiId()) << '\n';
    QList<FilteredVariantTrack> rows;
    std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> table =
        session->dbi()->getFilterTableDbi()->getFilteredTracks(os);
    // The status is tested first, so the iterator is not touched after a failed query. The rows
    // are gathered before the loops below run further queries on them.
    while (!os.hasError() && table->hasNext()) {
        rows.append(table->next());
    }
    // A session made before records were kept lists its tracks as it did.
    VariantRecordDbi* records = session->dbi()->getVariantRecordDbi();
    // The tests run from left to right: the null test has to stand before the call on records.
    // When this is false, both hashes stay empty and the rows are printed without file columns.
    const bool hasRecords = !os.hasError() && records != nullptr && records->hasRecords(os);
    QHash<qint64, GixVariantFile> files;
    QHash<GixDataId, qint64> trackFiles;
    if (hasRecords) {
        for (const GixVariantFile& file : records->getFiles(os)) {
            files.insert(file.id, file);
        }
        QList<GixDataId> tracks;
        for (const FilteredVariantTrack& row : std::as_const(rows)) {
            tracks.append(row.track);
        }
        // Asked once for all tracks, which spares a query per row in the loop below.
        trackFiles = records->getTrackFiles(tracks, os);
    }
    for (const FilteredVariantTrack& row : std::as_const(rows)) {
        // Stops at an error left by the queries before the loop or by the previous row.
        if (os.hasError()) {
            return;
        }
        const GixVariantTrack track = variantDbi->getVariantTrack(row.track, os);
        const qint64 count = variantDbi->countVariants(row.track, os);
        const QString name = session->database()->sequenceName(track.sequence);
        const QString chromosome = name.isEmpty() ? QStringLiteral("?") : name;
        out << "track\t" << tsvField(chromosome) << '\t' << count << '\t' << QString::fromLatin1(row.filter);
        const auto file = trackFiles.constFind(row.track);
        // A track with a known file gets three more fields: the file's path, its number of samples
        // and the counts by kind. Others end after the filter, so a row has either four or seven
        // fields.
        if (file != trackFiles.constEnd()) {
            const GixVariantFile variantFile = files.value(*file);
            out << '\t' << tsvField(variantFile.path) << '\t' << variantFile.samples.size() << '\t'
                << tsvField(kindCounts(records, row.track, os));
        }
        out << '\n';
    }
}

} // namespace

CliStatus InfoCommand::run(const QStringList& arguments, QTextStream& out) {
    if (arguments.size() != 1) {
        return CliStatus::usageError(QObject::tr("info needs exactly one file"));
    }
    const QString& path = arguments.first();
    GixOpStatusImpl os;
    // Has to stay open while the printers run, as they work through its dbi.
    GixDbiConnection connection = openExisting(path, os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    // The genome marker is looked for first, so a file carrying both markers would be listed as a
    // genome database.
    if (connection.dbi->getProperty(QLatin1String(Database::kMarkerProperty), QString(), os) == QLatin1String("1")) {
        printGenome(connection.dbi, out, os);
    } else if (connection.dbi->getProperty(QLatin1String(Session::kMarkerProperty), QString(), os) == QLatin1String("1")) {
        printSession(connection.dbi, path, out, os);
    } else if (!os.hasError()) {
        // Set only when both markers were read without an error; otherwise the error of the failed
        // read is the one to report.
        os.setError(QObject::tr("Not a Morv genome database or session: %1").arg(path));
    }
    return os.hasError() ? CliStatus::failure(os.getError()) : CliStatus::success();
}

} // namespace Gix
