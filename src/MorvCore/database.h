#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/gurl.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

// An open genome database: the sequences, named by their aliases, and their
// gene features. Holds one pooled connection, released when it is destroyed.
// A session owns the Database it loaded for as long as it is open.
class Database : public QObject {
    Q_OBJECT
public:
    // A sequence of the database: a chromosome under its alias.
    struct Chromosome {
        GixDataId id;
        QString name;
        qint64 length = 0;
    };

    // The Meta property, with the value "1", that marks a genome database.
    static constexpr const char* kMarkerProperty = "morv-database";
    static constexpr const char* kMarkerValue = "1";

    // Takes one more user of the connection's database.
    explicit Database(const GixDbiConnection& connection);
    ~Database() override;

    // The open database; owned by the pool, valid while this object lives.
    GixDbi* dbi() const { return connection.dbi; }
    // A copy holds the database open for as long as it lives.
    const GixDbiConnection& getConnection() const { return connection; }
    // The name of the sequence (a chromosome's alias); empty when it cannot
    // be read, which callers show rather than fail on.
    QString sequenceName(const GixDataId& sequenceId) const;
    // The same of a genome database `dbi` (not owned; null gives none), for
    // code that holds a connection rather than the database object.
    static QString sequenceName(GixDbi* dbi, const GixDataId& sequenceId);
    // Every chromosome in the database's order, the order of its FASTA
    // input; empty with an error on `os` when they cannot be read.
    static QList<Chromosome> chromosomes(GixDbi* dbi, GixOpStatus& os);

    // Creates a new database file with the default schema and the marker:
    // an empty genome database, for callers that fill it in place. A file
    // whose marker could not be written stays on disk. Otherwise as
    // createDatabaseFile.
    static GixDbiConnection createDatabase(const GUrl& url, GixOpStatus& os);

    // Creates a new database file with the default schema but no marker, so
    // that it passes for a genome database only once markDatabase ends a
    // creation that succeeded: a killed or failed one leaves a file that
    // load refuses. An existing file at `url` is never touched: that is the
    // error "File already exists: %1". An empty connection on error; a
    // failure of the storage layer is also logged as a recovery check.
    static GixDbiConnection createDatabaseFile(const GUrl& url, GixOpStatus& os);

    // Marks `dbi` as a genome database. A failure of the storage layer is
    // also logged as a recovery check.
    static void markDatabase(GixDbi* dbi, GixOpStatus& os);

    // Opens an existing genome database; null with an error, and no
    // connection left open, when the file cannot be opened or is not marked
    // ("Not a valid Morv-database file: %1").
    static std::unique_ptr<Database> load(const GUrl& url, GixOpStatus& os);

    // Replacing a database file that a connection holds open would leave its
    // user writing to a deleted file: then the error "%1 is open in another
    // Morv window" (%1 = `path`). Nothing for a file that is not there.
    static void checkNotInUse(const QString& path, GixOpStatus& os);

    // Storage errors do not say which file they are about, and the user needs
    // to know: an error on `os` that does not name `urlText` is prefixed with
    // "`urlText`: ".
    static void nameFileInError(const QString& urlText, GixOpStatus& os);

private:
    GixDbiConnection connection;
};

} // namespace Gix
