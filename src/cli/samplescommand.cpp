/*
 * Opens the session directly as an SQLite database, without loading a Session, checks its marker
 * property and prints the files and samples its variant records name. One status object collects
 * the errors of all the steps.
 */
#include "cli/samplescommand.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/inputfilecheck.h"
#include "MorvCore/session.h"
#include "cli/tsvfield.h"

namespace Gix {

CliStatus SamplesCommand::run(const QStringList& arguments, QTextStream& out) {
    if (arguments.size() != 1) {
        return CliStatus::usageError(QObject::tr("samples needs exactly one session file"));
    }
    const QString& path = arguments.first();
    GixOpStatusImpl os;
    if (!InputFileCheck::isReadable(path, os)) {
        return CliStatus::failure(os.getError());
    }
    // Only the session's own tables are read: its genome need not be there.
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), GUrl(path).getURLString()), false,
                                os);
    if (os.hasError()) {
        return CliStatus::failure(os.getError());
    }
    // Any value but "1" refuses the file. If reading the property failed, that error is reported
    // in place of "Not a Morv session".
    if (connection.dbi->getProperty(QLatin1String(Session::kMarkerProperty), QString(), os) != QLatin1String("1")) {
        return CliStatus::failure(os.hasError() ? os.getError()
                                                : QObject::tr("Not a Morv session: %1").arg(path));
    }
    VariantRecordDbi* records = connection.dbi->getVariantRecordDbi();
    const QList<GixVariantFile> files = records == nullptr ? QList<GixVariantFile>() : records->getFiles(os);
    for (const GixVariantFile& file : files) {
        // The count tells a reader how many sample lines follow: after a 2 come two of them, after
        // a 0 the next file line or the end.
        out << "file\t" << tsvField(file.path) << '\t' << tsvField(file.format) << '\t' << file.samples.size() << '\n';
        for (const QString& sample : file.samples) {
            out << "sample\t" << tsvField(sample) << '\n';
        }
    }
    // Errors of getFiles are looked at only here, after whatever list it returned has been
    // printed.
    return os.hasError() ? CliStatus::failure(os.getError()) : CliStatus::success();
}

} // namespace Gix
