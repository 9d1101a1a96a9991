/*
 * Runs one input through a variant reader into a fresh session database, then reads the session
 * back and holds the counts against the status the reader left. The reader, the genome database
 * and an empty template session are built on the first call and serve all later ones, while the
 * session file is replaced by a copy of the template for each input. Setup failures end the run at
 * once, so that a later mismatch points at the reader.
 */
#include "support/variantsfuzzer.h"

#include <QFile>

#include <memory>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "support/fuzzsupport.h"

namespace Gix {

namespace {

// Used where a database file is to be made. The copied session is opened with "url" alone, since
// its file already exists.
QHash<QString, QString> creationProperties(const QString& path) {
    return {{QStringLiteral("url"), path}, {QStringLiteral("create"), QStringLiteral("1")}};
}

// Both statics are initialised on the first call, and the database outlives the lambda, so the
// returned reference stays valid for later inputs.
SQLiteDbi& genomeDbi() {
    static SQLiteDbi* const dbi = [] {
        static SQLiteDbi genome;
        GixOpStatusImpl os;
        genome.init(creationProperties(scratchPath(QStringLiteral("genome.morvdb"))), QVariantMap(), os);
        // Bases for the seeds' positions, soft-masked and N in part, so that
        // REFs agree, disagree and go uncompared.
        const QByteArray bases = QByteArray("ACGTacgtN").repeated(8000);
        // Each sequence holds the same 72,000 bases (9 letters, 8,000 times), with an N at every
        // ninth position: offsets 8, 17 and so on.
        for (const char* name : {"chr1", "chr2", "chr3"}) {
            GixSequence sequence;
            sequence.name = QLatin1String(name);
            genome.getSequenceDbi()->createSequenceObject(sequence, QString(), os);
            // Nothing else here sets sequence.id, so the object has to be created before its bases
            // are written.
            genome.getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0), bases, os);
        }
        FUZZ_CHECK(!os.hasError(), os.getError());
        return &genome;
    }();
    return *dbi;
}

// An empty session database, made once and copied for every input: the
// reader keeps a file's writes in its own transaction, which must be the
// outermost one for a failure to store nothing.
QString sessionTemplate() {
    static const QString path = [] {
        const QString templatePath = scratchPath(QStringLiteral("template.morvs"));
        SQLiteDbi session;
        GixOpStatusImpl os;
        session.init(creationProperties(templatePath), QVariantMap(), os);
        // The template is copied as a plain file, so the database is closed before its path is
        // handed out.
        session.shutdown(os);
        FUZZ_CHECK(!os.hasError(), os.getError());
        return templatePath;
    }();
    return path;
}

struct StoredTracks {
    int tracks = 0;
    int registered = 0;
    qint64 variants = 0;
};

// Counts tracks and filter rows through separate interfaces, so that a track stored without its
// row shows up as a difference. A null iterator counts as no rows until the status check at the
// end.
StoredTracks storedTracks(SQLiteDbi& session) {
    StoredTracks stored;
    GixOpStatusImpl os;
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = session.getVariantDbi()->getVariantTracks(os);
    while (tracks != nullptr && tracks->hasNext()) {
        const GixVariantTrack track = tracks->next();
        stored.tracks++;
        std::unique_ptr<GixDbiIterator<GixVariant>> variants =
            session.getVariantDbi()->getVariants(track.id, GixRegion::whole(), os);
        while (variants != nullptr && variants->hasNext()) {
            FUZZ_CHECK(!variants->next().publicId.isEmpty(), QStringLiteral("variant without a public id"));
            stored.variants++;
        }
    }
    std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> rows = session.getFilterTableDbi()->getFilteredTracks(os);
    while (rows != nullptr && rows->hasNext()) {
        FUZZ_CHECK(rows->next().filter == FilteredVariantTrack::initialTrackFilter(), QStringLiteral("filter name"));
        stored.registered++;
    }
    // Without this check a failed query would look like an empty session and satisfy the rule for
    // failed files.
    FUZZ_CHECK(!os.hasError(), os.getError());
    return stored;
}

} // namespace

int fuzzVariants(std::unique_ptr<DelimitedDataVariationReader> (*createReader)(), const uint8_t* data, size_t size) {
    initFuzzContext();
    // Later calls ignore createReader: one reader takes every input, so whatever it keeps from one
    // file is still there for the next.
    static DelimitedDataVariationReader* const reader = createReader().release();
    SQLiteDbi& genome = genomeDbi();
    const QString sessionPath = scratchPath(QStringLiteral("session.morvs"));
    // QFile::copy refuses to overwrite. The result of the removal is ignored because the first run
    // may find no file.
    QFile::remove(sessionPath);
    FUZZ_CHECK(QFile::copy(sessionTemplate(), sessionPath), sessionPath);
    SQLiteDbi session;
    GixOpStatusImpl openStatus;
    session.init({{QStringLiteral("url"), sessionPath}}, QVariantMap(), openStatus);
    FUZZ_CHECK(!openStatus.hasError(), openStatus.getError());

    const QByteArray file = inputBytes(data, size);
    const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("input.snp"), file);
    GixOpStatusImpl os;
    reader->readVariants(adapter.get(), &session, &genome, os);

    const StoredTracks stored = storedTracks(session);
    if (os.hasError()) {
        FUZZ_CHECK(stored.tracks == 0 && stored.registered == 0,
                   QStringLiteral("%1 tracks stored from a file that failed: %2").arg(stored.tracks).arg(os.getError()));
    } else {
        FUZZ_CHECK(stored.tracks == stored.registered,
                   QStringLiteral("%1 tracks, %2 registered").arg(stored.tracks).arg(stored.registered));
        // A line yields at most one variant. Counting both \n and \r keeps the bound high enough
        // for any line ending: "a\r\nb" allows 3 for its two lines.
        FUZZ_CHECK(stored.variants <= file.count('\n') + file.count('\r') + 1,
                   QStringLiteral("%1 variants from %2 bytes").arg(stored.variants).arg(file.size()));
    }
    // A fresh status, because os may still hold the error of a refused file.
    GixOpStatusImpl shutdownStatus;
    session.shutdown(shutdownStatus);
    FUZZ_CHECK(!shutdownStatus.hasError(), shutdownStatus.getError());
    return 0;
}

} // namespace Gix
