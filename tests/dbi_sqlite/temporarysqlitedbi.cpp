/*
 * Opens a SQLite database in a temporary directory for a test and shuts it down afterwards, with
 * helpers that list its tables and record the statements run on it. A StatementTrace hooks into
 * the raw handle of a connection, so it must be destroyed while that connection is still open.
 */
#include "temporarysqlitedbi.h"

#include <sqlite3.h>

#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitequery.h"

namespace Gix {

TemporarySQLiteDbi::TemporarySQLiteDbi() {
    sqliteDbi.init(openProperties(path(), true), QVariantMap(), status);
}

TemporarySQLiteDbi::~TemporarySQLiteDbi() {
    // An open that failed leaves nothing to shut down. The directory is the first member and so is
    // removed last, after sqliteDbi is gone.
    if (sqliteDbi.getState() == GixDbiState::Ready) {
        GixOpStatusImpl shutdownStatus;
        sqliteDbi.shutdown(shutdownStatus);
    }
}

QString TemporarySQLiteDbi::path() const {
    return dir.filePath(QStringLiteral("test.morvdb"));
}

QHash<QString, QString> openProperties(const QString& path, bool create) {
    QHash<QString, QString> properties{{QStringLiteral("url"), path}};
    if (create) {
        properties.insert(QStringLiteral("create"), QStringLiteral("1"));
    }
    return properties;
}

QStringList tableNames(SQLiteConnection* connection) {
    GixOpStatusImpl status;
    SQLiteQuery query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"), connection,
                      status);
    return query.selectStrings();
}

StatementTrace::StatementTrace(SQLiteConnection* connection, const QString& word)
    : connection(connection), word(word) {
    // SQLite keeps one trace callback for each connection, so a second trace replaces this one.
    sqlite3_trace_v2(connection->handle, SQLITE_TRACE_STMT, &StatementTrace::record, this);
}

StatementTrace::~StatementTrace() {
    sqlite3_trace_v2(connection->handle, 0, nullptr, nullptr);
}

int StatementTrace::record(unsigned, void* context, void*, void* sql) {
    auto* trace = static_cast<StatementTrace*>(context);
    const QString text = QString::fromUtf8(static_cast<const char*>(sql));
    if (text.contains(trace->word)) {
        trace->statements.append(text);
    }
    return 0;
}

} // namespace Gix
