/*
 * Creates, marks and opens session files, which are SQLite databases of variant tracks tied to a
 * genome database by its stored path and by a path relative to the session. Tracks name their
 * chromosome by a sequence id of the genome, so the session also keeps a JSON list with the name
 * and length behind each id. When a session is opened, the marker is checked, the genome is found
 * and loaded, and the list is then compared with that genome. Tracks whose chromosome has another
 * id there are rewritten before the session object is made. Errors collect on the status that is
 * passed through.
 */
#include "MorvCore/session.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"

namespace Gix {

namespace {

// A chromosome as the session lists it: the sequence id its tracks name.
struct ListedChromosome {
    // Has a meaning just within one genome database. The name and length beside it are what finds
    // the same chromosome again in a database that numbers it differently.
    qint64 sequence = 0;
    QString name;
    qint64 length = 0;
};

QList<ListedChromosome> readChromosomeList(GixDbi* dbi, GixOpStatus& os) {
    QList<ListedChromosome> listed;
    const QString text = dbi->getProperty(QLatin1String(Session::kChromosomesProperty), QString(), os);
    // A session without the property reads as empty text, which is a valid empty list and not
    // damage. The callers then work out the missing entries from the tracks.
    if (os.hasError() || text.isEmpty()) {
        return listed;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) {
        os.setError(Session::tr("The list of chromosomes of the session is damaged"));
        return listed;
    }
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject chromosome = entry.toObject();
        // toInteger() keeps a 64-bit id exact, where reading it as a double would round values
        // above 2^53. A missing field gives 0 or an empty name, not an error.
        listed.append(ListedChromosome{chromosome.value(QLatin1String("sequence")).toInteger(),
                                       chromosome.value(QLatin1String("name")).toString(),
                                       chromosome.value(QLatin1String("length")).toInteger()});
    }
    return listed;
}

// Replaces the whole stored list, so callers pass the entries to keep along with the new ones.
void writeChromosomeList(GixDbi* dbi, const QList<ListedChromosome>& listed, GixOpStatus& os) {
    QJsonArray array;
    for (const ListedChromosome& chromosome : listed) {
        array.append(QJsonObject{{QLatin1String("sequence"), chromosome.sequence},
                                 {QLatin1String("name"), chromosome.name},
                                 {QLatin1String("length"), chromosome.length}});
    }
    dbi->setProperty(QLatin1String(Session::kChromosomesProperty),
                     QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)), os);
}

// Every track of the session, imported and filtered.
QList<GixVariantTrack> allTracks(GixDbi* dbi, GixOpStatus& os) {
    QList<GixVariantTrack> tracks;
    GixVariantDbi* variantDbi = dbi->getVariantDbi();
    RECOVERY_CHECK_EXT(variantDbi != nullptr, QStringLiteral("Variant DBI is NULL"),
                       os.setError(QStringLiteral("Variant DBI is NULL")), tracks);
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> iterator = variantDbi->getVariantTracks(os);
    while (iterator != nullptr && !os.hasError() && iterator->hasNext()) {
        tracks.append(iterator->next());
    }
    // A partial list would hide tracks from the checks and from the change of ids, so an error
    // yields none.
    return os.hasError() ? QList<GixVariantTrack>() : tracks;
}

// The sequence ids the tracks name that `listed` lacks, in track order.
QList<qint64> unlistedSequences(const QList<GixVariantTrack>& tracks, const QList<ListedChromosome>& listed) {
    QList<qint64> known;
    for (const ListedChromosome& chromosome : listed) {
        known.append(chromosome.sequence);
    }
    QList<qint64> unlisted;
    // Tracks on the sequences 4, 4, 9 and 2 with a list that holds 9 give 4 and 2: repeats and
    // listed ids are left out.
    for (const GixVariantTrack& track : tracks) {
        const qint64 sequence = dbIdOf(track.sequence);
        if (!known.contains(sequence) && !unlisted.contains(sequence)) {
            unlisted.append(sequence);
        }
    }
    return unlisted;
}

QString mismatch(const QString& sessionPath, const QString& genomePath, const QString& what) {
    return Session::tr("The session %1 does not match the genome database %2: %3").arg(sessionPath, genomePath, what);
}

// The chromosomes of the sequence ids `sequences`, as the genome names
// them; an id the genome lacks is a mismatch.
QList<ListedChromosome> nameSequences(const QList<qint64>& sequences, const QList<Database::Chromosome>& genome,
                                      const QString& sessionPath, const QString& genomePath, GixOpStatus& os) {
    QList<ListedChromosome> named;
    for (qint64 sequence : sequences) {
        auto found = std::find_if(genome.cbegin(), genome.cend(), [sequence](const Database::Chromosome& chromosome) {
            return dbIdOf(chromosome.id) == sequence;
        });
        // One unknown id fails the whole call, and the entries named so far are dropped with it.
        if (found == genome.cend()) {
            os.setError(mismatch(sessionPath, genomePath,
                                 Session::tr("SNPs of the session lie on a sequence the database lacks")));
            return QList<ListedChromosome>();
        }
        // Pairs the session's id with the name and length the genome has for that id now, which is
        // right as long as the ids still mean the same sequences.
        named.append(ListedChromosome{sequence, found->name, found->length});
    }
    return named;
}

// A session of an earlier version lists nothing: its tracks' ids are taken
// at their word, unless a SNP lies past the end of the sequence of that id,
// which happens when the chromosomes were imported in another order since.
void checkWithinChromosomes(const QList<ListedChromosome>& derived, const QList<GixVariantTrack>& tracks,
                            GixVariantDbi* variantDbi, const QString& sessionPath, const QString& genomePath,
                            GixOpStatus& os) {
    for (const ListedChromosome& chromosome : derived) {
        for (const GixVariantTrack& track : tracks) {
            // Also ends both loops once a mismatch is set, so the message names the first
            // chromosome found to be too short.
            if (os.hasError()) {
                return;
            }
            // The id is compared first, so a track on another sequence costs no query. For a
            // chromosome of 1000 bases the range asked for starts at 1001.
            if (dbIdOf(track.sequence) == chromosome.sequence &&
                !variantDbi
                     ->findVariantsInRange(track.id, chromosome.length + 1, std::numeric_limits<qint64>::max(), 1, os)
                     .isEmpty()) {
                os.setError(mismatch(sessionPath, genomePath,
                                     Session::tr("SNPs of the session lie past the end of chromosome %1 (%2 bases)")
                                         .arg(chromosome.name)
                                         .arg(chromosome.length)));
            }
        }
    }
}

// Makes the tracks name the sequence ids `moved` maps their ids to, and
// stores `bound` as the list, with the new ids, in one transaction.
void storeBinding(GixDbi* dbi, QList<GixVariantTrack>& tracks, QList<ListedChromosome>& bound,
                  const QHash<qint64, qint64>& moved, GixOpStatus& os) {
    // Track updates and the list belong together: a list with new ids beside tracks with old ones
    // would lead the next open to the wrong chromosomes.
    std::unique_ptr<GixDbiTransaction> transaction = dbi->startTransaction(os);
    for (GixVariantTrack& track : tracks) {
        // Each track is looked up once, by the id it came with, so ids that trade places work:
        // with 1 mapped to 2 and 2 to 1, a track on 1 ends on 2 and is not mapped back.
        const auto to = moved.constFind(dbIdOf(track.sequence));
        if (to != moved.constEnd() && !os.hasError()) {
            track.sequence = makeDataId(*to, GixDataTypes::Sequence);
            dbi->getVariantDbi()->updateVariantTrack(track, os);
        }
    }
    for (ListedChromosome& chromosome : bound) {
        // An id without an entry in the map has not moved and stays as it is.
        chromosome.sequence = moved.value(chromosome.sequence, chromosome.sequence);
    }
    if (!os.hasError()) {
        writeChromosomeList(dbi, bound, os);
    }
    // Ends the transaction here and not at the end of the scope, so that the file name is added to
    // the status after that.
    transaction.reset();
    Database::nameFileInError(dbi->getDbiId(), os);
}

} // namespace

Session::Session(std::unique_ptr<Database> database, const GixDbiConnection& connection)
    : genome(std::move(database)), connection(connection) {
}

Session::~Session() = default;

// Either file counts, the session's own or its genome database's. They are compared as local files
// and not as text, and a part that is absent is passed over.
bool Session::usesFile(const QString& path) const {
    if (dbi() != nullptr && GUrl::sameLocalFile(path, dbi()->getDbiId())) {
        return true;
    }
    return genome != nullptr && genome->dbi() != nullptr && GUrl::sameLocalFile(path, genome->dbi()->getDbiId());
}

// Marking runs on the connection that made the file, so the caller gets back an open file that
// already carries its marker and genome paths.
GixDbiConnection Session::createSession(const GUrl& sessionUrl, const QString& databaseUrl, GixOpStatus& os) {
    GixDbiConnection connection = createSessionFile(sessionUrl, os);
    if (os.hasError()) {
        return GixDbiConnection();
    }
    markSession(connection.dbi, sessionUrl.getURLString(), databaseUrl, os);
    return os.hasError() ? GixDbiConnection() : connection;
}

GixDbiConnection Session::createSessionFile(const GUrl& sessionUrl, GixOpStatus& os) {
    const QString urlText = sessionUrl.getURLString();
    // Tested before the connection is made, so an existing file is reported and does not become
    // the new session.
    if (QFileInfo::exists(urlText)) {
        os.setError(tr("File already exists: %1").arg(urlText));
        return GixDbiConnection();
    }
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), urlText), true, os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), GixDbiConnection());
    return connection;
}

void Session::markSession(GixDbi* dbi, const QString& sessionPath, const QString& databaseUrl, GixOpStatus& os) {
    RECOVERY_CHECK_EXT(dbi != nullptr, QStringLiteral("DBI is NULL!"), os.setError(QStringLiteral("DBI is NULL!")), );
    const QString urlText = dbi->getDbiId();
    dbi->setProperty(QLatin1String(kDatabaseProperty), databaseUrl, os);
    if (!databaseUrl.isEmpty()) {
        // The path is taken from the session's folder, so the two files can be moved together. A
        // session /data/run/s with the database /data/genome/g stores ../genome/g.
        const QString relative = QDir(QFileInfo(GUrl(sessionPath).getURLString()).absolutePath())
                                     .relativeFilePath(GUrl(databaseUrl).getURLString());
        dbi->setProperty(QLatin1String(kDatabaseRelativeProperty), relative, os);
    }
    // Without a genome database there is nothing to name the sequences from, so the list is left
    // out.
    if (!os.hasError() && !databaseUrl.isEmpty()) {
        recordChromosomes(dbi, databaseUrl, os);
    }
    dbi->setProperty(QLatin1String(kMarkerProperty), QLatin1String(kMarkerValue), os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), );
}

// Adds to the list the sequences that tracks use and it lacks, and leaves the entries already
// there as they are. When none is missing, as in a new session without tracks, it returns before
// it opens the genome database.
void Session::recordChromosomes(GixDbi* dbi, const QString& databaseUrl, GixOpStatus& os) {
    QList<ListedChromosome> listed = readChromosomeList(dbi, os);
    const QList<GixVariantTrack> tracks = allTracks(dbi, os);
    const QList<qint64> unlisted = unlistedSequences(tracks, listed);
    if (os.hasError() || unlisted.isEmpty()) {
        return;
    }
    // This connection lives for this call alone, long enough to read the names and lengths.
    GixDbiConnection genome(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), databaseUrl), false, os);
    Database::nameFileInError(databaseUrl, os);
    const QList<Database::Chromosome> chromosomes = Database::chromosomes(genome.dbi, os);
    listed.append(nameSequences(unlisted, chromosomes, dbi->getDbiId(), databaseUrl, os));
    if (!os.hasError()) {
        writeChromosomeList(dbi, listed, os);
    }
}

// Brings the session's sequence ids in line with the given genome. Ids the list lacks are named
// from the genome first; then each sequence in use is looked up there by its listed name. If the
// list has sequence 3 as chr1 with 1000 bases and the genome holds that chromosome under id 7, the
// tracks on 3 and the list entry change to 7. A mismatch returns before anything is written.
void Session::bindChromosomes(GixDbi* sessionDbi, GixDbi* genomeDbi, GixOpStatus& os) {
    const QString sessionPath = sessionDbi->getDbiId();
    const QString genomePath = genomeDbi->getDbiId();
    QList<ListedChromosome> listed = readChromosomeList(sessionDbi, os);
    QList<GixVariantTrack> tracks = allTracks(sessionDbi, os);
    const QList<Database::Chromosome> genome = Database::chromosomes(genomeDbi, os);
    if (os.hasError()) {
        return;
    }
    const QList<ListedChromosome> derived =
        nameSequences(unlistedSequences(tracks, listed), genome, sessionPath, genomePath, os);
    // Just the derived entries need this check. Their name and length came from this genome, so
    // the comparison by name and length below is bound to succeed for them.
    checkWithinChromosomes(derived, tracks, sessionDbi->getVariantDbi(), sessionPath, genomePath, os);
    if (os.hasError()) {
        return;
    }
    listed.append(derived);

    QHash<qint64, qint64> moved;
    QList<ListedChromosome> bound;
    // Goes by the tracks and not by the list: a listed chromosome without a track is not compared,
    // and it is left out when the list is rewritten.
    for (const GixVariantTrack& track : std::as_const(tracks)) {
        const qint64 sequence = dbIdOf(track.sequence);
        const auto listedAs = [sequence](const ListedChromosome& each) { return each.sequence == sequence; };
        auto chromosome = std::find_if(listed.cbegin(), listed.cend(), listedAs);
        // Several tracks may lie on one sequence, which is compared once. The entries in `bound`
        // still have their old ids here, as storeBinding() puts in the new ones, so the test by
        // old id holds.
        if (chromosome == listed.cend() || std::any_of(bound.cbegin(), bound.cend(), listedAs)) {
            continue;
        }
        auto named = std::find_if(genome.cbegin(), genome.cend(), [&chromosome](const Database::Chromosome& each) {
            return each.name == chromosome->name;
        });
        if (named == genome.cend()) {
            os.setError(mismatch(sessionPath, genomePath, tr("it has no chromosome %1").arg(chromosome->name)));
            return;
        }
        // An equal name is not enough: positions in a chromosome of another length would not mean
        // the same bases.
        if (named->length != chromosome->length) {
            os.setError(mismatch(sessionPath, genomePath,
                                 tr("chromosome %1 has %2 bases there, %3 in the session")
                                     .arg(chromosome->name)
                                     .arg(named->length)
                                     .arg(chromosome->length)));
            return;
        }
        // Ids that agree stay out of the map, so an empty map means that no track has to change.
        if (dbIdOf(named->id) != sequence) {
            moved.insert(sequence, dbIdOf(named->id));
        }
        bound.append(*chromosome);
    }
    // Ids that are listed and unchanged need no write, so such a session opens without a
    // transaction.
    if (derived.isEmpty() && moved.isEmpty()) {
        return;
    }
    // A session that cannot be written still opens when nothing moved: its
    // list is written at a later open.
    GixOpStatusImpl writeStatus;
    // Once ids have moved, a failed write has to fail the open: the stored tracks would go on
    // naming ids that mean something else in this genome.
    storeBinding(sessionDbi, tracks, bound, moved, moved.isEmpty() ? writeStatus : os);
}


// Tries the stored path first and then the relative one, resolved against the folder the session
// lies in now.
QString Session::genomeDatabasePath(GixDbi* dbi, const QString& sessionPath, GixOpStatus& os) {
    const QString databaseUrl = dbi->getProperty(QLatin1String(kDatabaseProperty), QString(), os);
    const QString relative = dbi->getProperty(QLatin1String(kDatabaseRelativeProperty), QString(), os);
    Database::nameFileInError(sessionPath, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), QString());
    if (databaseUrl.isEmpty()) {
        os.setError(tr("Database URL is empty!"));
        return QString();
    }
    // A session without a relative path has no second place to try, so its stored path is returned
    // without a look at the disk, and a missing file shows when the database is loaded.
    if (relative.isEmpty() || QFileInfo::exists(databaseUrl)) {
        return databaseUrl;
    }
    // If the session from /data/run now lies in /backup/run, ../genome/g leads to
    // /backup/genome/g.
    const QString moved = GUrl(QFileInfo(sessionPath).absoluteDir().filePath(relative)).getURLString();
    // Equal paths mean that the files have not moved relative to each other and the database is
    // just missing. The path is returned for the load to report on, instead of an error that names
    // one place twice.
    if (moved == databaseUrl || QFileInfo::exists(moved)) {
        return moved;
    }
    os.setError(tr("Genome database not found at %1 or %2").arg(databaseUrl, moved));
    return QString();
}

// Every early return drops the connections opened so far: a failed load
// leaves nothing open in the pool.
std::unique_ptr<Session> Session::load(const GUrl& url, GixOpStatus& os) {
    const QString urlText = url.getURLString();
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), urlText), false, os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), nullptr);
    // Other SQLite databases, a genome database among them, can be opened in the same way, so the
    // marker is what tells a session. It is checked before the genome paths are read.
    const QString marker = connection.dbi->getProperty(QLatin1String(kMarkerProperty), QString(), os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), nullptr);
    if (marker != QLatin1String(kMarkerValue)) {
        os.setError(tr("Not a valid Morv-session file: %1").arg(urlText));
        return nullptr;
    }
    const QString databasePath = genomeDatabasePath(connection.dbi, urlText, os);
    if (os.hasError()) {
        return nullptr;
    }
    std::unique_ptr<Database> database = Database::load(GUrl(databasePath), os);
    if (database == nullptr || os.isCanceledOrFailed()) {
        return nullptr;
    }
    // Needs both databases open, and runs before the Session is made so that its users meet tracks
    // whose ids already fit this genome.
    bindChromosomes(connection.dbi, database->dbi(), os);
    Database::nameFileInError(urlText, os);
    if (os.isCanceledOrFailed()) {
        return nullptr;
    }
    // The session takes over the genome database and gets the connection that was opened, marked
    // as valid and bound above, so the file is not opened a second time.
    return std::make_unique<Session>(std::move(database), connection);
}

} // namespace Gix
