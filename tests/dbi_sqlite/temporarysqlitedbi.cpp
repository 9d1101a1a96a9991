#include "temporarysqlitedbi.h"

#include <QFile>

#include "dbi_sqlite/sqlitequery.h"

namespace Gix {

TemporarySQLiteDbi::TemporarySQLiteDbi() {
    sqliteDbi.init(openProperties(path(), true), QVariantMap(), status);
}

TemporarySQLiteDbi::~TemporarySQLiteDbi() {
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

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

} // namespace Gix
