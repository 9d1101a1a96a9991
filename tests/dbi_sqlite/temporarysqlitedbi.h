#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {

class SQLiteConnection;

// A new database file in a temporary directory, open from construction to
// destruction. The status of the open is kept for the test to check.
class TemporarySQLiteDbi {
public:
    TemporarySQLiteDbi();
    ~TemporarySQLiteDbi();

    SQLiteDbi& dbi() { return sqliteDbi; }
    SQLiteConnection* connection() { return sqliteDbi.getConnection(); }
    const GixOpStatusImpl& openStatus() const { return status; }
    QString path() const;

private:
    QTemporaryDir dir;
    SQLiteDbi sqliteDbi;
    GixOpStatusImpl status;
};

// The texts of the statements SQLite starts on a connection while this
// lives, those containing `word` when it is given.
class StatementTrace {
public:
    explicit StatementTrace(SQLiteConnection* connection, const QString& word = QString());
    ~StatementTrace();

    QStringList statements;

private:
    static int record(unsigned, void* context, void*, void* sql);

    SQLiteConnection* connection;
    QString word;
};

// The init properties of a database at `path`.
QHash<QString, QString> openProperties(const QString& path, bool create);

// The tables of the database in the order of their creation.
QStringList tableNames(SQLiteConnection* connection);

} // namespace Gix
