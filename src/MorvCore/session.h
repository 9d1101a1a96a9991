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
    // "1", and the URL text of its genome database.
    static constexpr const char* kMarkerProperty = "morv-session";
    static constexpr const char* kMarkerValue = "1";
    static constexpr const char* kDatabaseProperty = "morv-session-database";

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

    // Creates a new session database file with the default schema and both
    // markers; `databaseUrl` is not checked here. An existing file is never
    // touched: that is the error "File already exists: %1". An empty
    // connection on error; a failure of the storage layer is also logged as a
    // recovery check. A file whose markers could not be written stays on disk.
    static GixDbiConnection createSession(const GUrl& sessionUrl, const QString& databaseUrl, GixOpStatus& os);

    // Opens a session file and the genome database it names. Null with an
    // error on any failure, and then neither database is left open by this
    // call.
    static std::unique_ptr<Session> load(const GUrl& url, GixOpStatus& os);

private:
    std::unique_ptr<Database> genome;
    GixDbiConnection connection;
};

} // namespace Gix
