#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitedbi.h"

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

// The init properties of a database at `path`.
QHash<QString, QString> openProperties(const QString& path, bool create);

// The tables of the database in the order of their creation.
QStringList tableNames(SQLiteConnection* connection);

// The whole content of a file, to show that opening left it untouched.
QByteArray fileBytes(const QString& path);

} // namespace Gix
