#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/gurl.h"

namespace Gix {

class Database;
class GixDbi;
class GixOpStatus;

// The user's working set: a genome database and the session database that
// holds the variant tracks imported from SNP files, their variants and the
// filtered-track table. Owns both and releases them when destroyed. The open
// session is the application context's; only the session load and close
// tasks set and clear it, on the GUI thread.
class Session : public QObject {
    Q_OBJECT
public:
    // The Meta properties of a session database: the marker, with the value
    // "1", the URL text of its genome database, and that database's path
    // relative to the session file's folder, which finds it once both files
    // moved together (absent from older sessions).
    static constexpr const char* kMarkerProperty = "morv-session";
    static constexpr const char* kMarkerValue = "1";
    static constexpr const char* kDatabaseProperty = "morv-session-database";
    static constexpr const char* kDatabaseRelativeProperty = "morv-session-database-relative";
    // The Meta property that names the chromosomes the session's tracks lie
    // on: a track names its chromosome by the genome database's sequence
    // id, which a rebuilt database gives to another chromosome, so each id
    // the tracks use is listed with the chromosome's name and length, as a
    // JSON array of {"sequence": id, "name": text, "length": bases}.
    static constexpr const char* kChromosomesProperty = "morv-session-chromosomes";

    // Takes `database` and one more user of the session connection.
    Session(std::unique_ptr<Database> database, const GixDbiConnection& connection);
    ~Session() override;

    Database* database() const { return genome.get(); }
    // The session database; owned by the pool, valid while this object lives.
    GixDbi* dbi() const { return connection.dbi; }
    // One more user of the session database, which keeps it open while the
    // copy lives, even past this session.
    const GixDbiConnection& getConnection() const { return connection; }
    // Whether `path` names the session's own file or its genome database's.
    bool usesFile(const QString& path) const;

    // Creates a new session database file with the default schema and the
    // markers (markSession): an empty session, for callers that fill it in
    // place. A file whose markers could not be written stays on disk.
    // Otherwise as createSessionFile.
    static GixDbiConnection createSession(const GUrl& sessionUrl, const QString& databaseUrl, GixOpStatus& os);

    // Creates a new session database file with the default schema but no
    // markers, so that it passes for a session only once markSession ends a
    // creation that succeeded. An existing file is never touched: that is
    // the error "File already exists: %1". An empty connection on error; a
    // failure of the storage layer is also logged as a recovery check.
    static GixDbiConnection createSessionFile(const GUrl& sessionUrl, GixOpStatus& os);

    // Names the genome database in `dbi`, lists the chromosomes of its
    // tracks (recordChromosomes) and marks it as a session, the marker
    // last. `sessionPath` is where the session file lives for its
    // user: the part file's target when it is built beside it. The genome
    // database is named relative to that file's folder as well;
    // `databaseUrl` is not checked here.
    static void markSession(GixDbi* dbi, const QString& sessionPath, const QString& databaseUrl, GixOpStatus& os);

    // The genome database file that the session database `dbi`, whose file
    // is `sessionPath`, names: the stored path, unless that file is gone and
    // the stored relative path, taken from the session file's folder, gives
    // another path. When neither file exists that is the error "Genome
    // database not found at %1 or %2"; a path that was the only one tried
    // is returned whether or not it exists, for its opener to report.
    // "Database URL is empty!" when the session names none.
    static QString genomeDatabasePath(GixDbi* dbi, const QString& sessionPath, GixOpStatus& os);

    // Lists under kChromosomesProperty the chromosomes of the tracks of
    // `dbi` that the list lacks, named as the genome database at
    // `databaseUrl` names their sequence ids. A session without tracks does
    // not open the genome database.
    static void recordChromosomes(GixDbi* dbi, const QString& databaseUrl, GixOpStatus& os);

    // Opens a session file and the genome database it names
    // (genomeDatabasePath), and binds the session's chromosomes to the
    // database's by name (bindChromosomes). Null with an error on any
    // failure, and then neither database is left open by this call.
    static std::unique_ptr<Session> load(const GUrl& url, GixOpStatus& os);

private:
    // Checks that every chromosome the session's tracks lie on is in the
    // genome database under its name with its length, else the error names
    // the session, the database and the first chromosome that differs. When
    // the database gives a chromosome another sequence id than the session
    // lists (it was rebuilt with the chromosomes in another order), the
    // tracks are made to name the new ids, in one transaction. A session
    // made before the list existed gets it here, from the sequence ids its
    // tracks name, unless SNPs of a track lie past the end of the sequence
    // of that id: then the database has changed since, and the session is
    // refused.
    static void bindChromosomes(GixDbi* sessionDbi, GixDbi* genomeDbi, GixOpStatus& os);

    std::unique_ptr<Database> genome;
    GixDbiConnection connection;
};

} // namespace Gix
