/*
 * Carries one SQL statement through its life on a connection. Construction takes a ready statement
 * from the connection's cache or compiles a new one, callers then bind parameters, step and read
 * columns, and destruction resets the statement and hands it back for reuse. The caller's status
 * is the shared switch: a failure at any stage is recorded there, and isUsable() then turns the
 * later binds, steps and reads into no-ops. Because the status is shared, an error set by another
 * query stops this one too, so callers can chain calls and check once at the end.
 */
#include "dbi_sqlite/sqlitequery.h"

#include <QMutexLocker>

#include <sqlite3.h>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/logcategories.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitel10n.h"

namespace Gix {

namespace {

constexpr qint64 kNoLimit = -1;

// Offset 20 and count 10 append " LIMIT 20, 10", which yields rows 21 to 30. With count -1 the
// offset is ignored as well. The arg() calls apply to the literal alone, so a percent sign in the
// caller's SQL is left untouched.
QString withLimit(const QString& sql, qint64 offset, qint64 count) {
    if (count == kNoLimit) {
        return sql;
    }
    return sql + QStringLiteral(" LIMIT %1, %2").arg(offset).arg(count);
}

} // namespace

SQLiteQuery::SQLiteQuery(const QString& sql, SQLiteConnection* connection, GixOpStatus& status)
    : connection(connection), status(status), sql(sql) {
    prepare();
}

SQLiteQuery::SQLiteQuery(const QString& sql, qint64 offset, qint64 count, SQLiteConnection* connection,
                         GixOpStatus& status)
    : connection(connection), status(status), sql(withLimit(sql, offset, count)) {
    prepare();
}

SQLiteQuery::~SQLiteQuery() {
    if (statement == nullptr) {
        return;
    }
    // Resetting repeats the code of the last failed step, as finalizing
    // would; setError keeps the first message. A statement that failed is not
    // reused.
    if (sqlite3_reset(statement) != SQLITE_OK) {
        setError(SQLiteL10N::tr("SQLite: Error finalizing statement: ") + queryError());
        sqlite3_finalize(statement);
        return;
    }
    // Goes back under the same bytes that prepare() looks up, so a later query with identical SQL
    // can skip compiling.
    connection->giveBackStatement(sqlText, statement);
}

// Leaves the statement null on every failure, which is what isUsable() and the destructor test.
// Only the first statement of the text is compiled, since no tail pointer is requested; a query
// must therefore hold a single statement.
void SQLiteQuery::prepare() {
    if (status.hasError()) {
        return;
    }
    if (connection == nullptr || connection->handle == nullptr) {
        setError(queryError());
        return;
    }
    sqlText = sql.toUtf8();
    statement = connection->takeStatement(sqlText);
    if (statement != nullptr) {
        return;
    }
    if (sqlite3_prepare_v2(connection->handle, sqlText.constData(), static_cast<int>(sqlText.size()), &statement,
                           nullptr)
        != SQLITE_OK) {
        statement = nullptr;
        setError(queryError());
    }
}

bool SQLiteQuery::isUsable() const {
    return statement != nullptr && !status.hasError();
}

// Reads the connection's current message, so it has to be called before another SQLite call on
// that connection replaces it.
QString SQLiteQuery::queryError() const {
    const QString message = connection != nullptr ? connection->errorMessage() : SQLiteL10N::tr("database is not open");
    return SQLiteL10N::tr("Error querying database: %1").arg(message);
}

void SQLiteQuery::setError(const QString& message) {
    ioLog.trace(QStringLiteral("SQL: error: ") + message + QStringLiteral(" in query: ") + sql);
    if (!status.hasError()) {
        status.setError(message);
    }
}

// False means either finished or failed; callers that must tell these apart look at the status
// afterwards. Any code other than a row or done, a busy database included, becomes an error
// without a retry.
bool SQLiteQuery::step() {
    if (!isUsable()) {
        return false;
    }
    const int code = sqlite3_step(statement);
    if (code == SQLITE_DONE) {
        return false;
    }
    if (code == SQLITE_ROW) {
        return true;
    }
    setError(SQLiteL10N::tr("Unexpected query result code: %1 (%2)")
                 .arg(QString::number(code), connection->errorMessage()));
    return false;
}

// Needed before parameters are bound again, because SQLite refuses to bind to a statement that has
// been stepped and not reset. With clearBindings every parameter returns to NULL and must be bound
// anew; without it, a batch may rebind just the values that change.
bool SQLiteQuery::reset(bool clearBindings) {
    if (!isUsable()) {
        return false;
    }
    if (clearBindings && sqlite3_clear_bindings(statement) != SQLITE_OK) {
        setError(SQLiteL10N::tr("SQLite: Error clearing statement bindings: ") + queryError());
        return false;
    }
    if (sqlite3_reset(statement) != SQLITE_OK) {
        setError(SQLiteL10N::tr("SQLite: Error reseting statement: ") + queryError());
        return false;
    }
    return true;
}

// Belongs after a step() that returned a row. Stepping a statement that has already finished would
// make SQLite run it again.
void SQLiteQuery::ensureDone() {
    if (step() && !status.hasError()) {
        setError(SQLiteL10N::tr("Found more results than expected!"));
    }
}

// A result of -1 is not an error by itself, so callers check the status. If 1 row is expected and
// column 0 holds 3, the error is set and 3 is still returned. insert() calls this with the lock
// already held, which requires the lock to be recursive.
qint64 SQLiteQuery::update(qint64 expectedRows) {
    QMutexLocker locker(connection != nullptr ? &connection->lock : nullptr);
    if (!step()) {
        return -1;
    }
    const qint64 rows = getInt64(0);
    if (expectedRows != -1 && expectedRows != rows) {
        setError(SQLiteL10N::tr("Unexpected row count! Query: '%1', rows: %2").arg(sql, QString::number(rows)));
    }
    return rows;
}

// SQLite keeps the last row id per connection, so the lock spans both steps; otherwise an insert
// from another thread could replace the id before it is read.
qint64 SQLiteQuery::insert() {
    QMutexLocker locker(connection != nullptr ? &connection->lock : nullptr);
    update(-1);
    if (status.hasError() || connection == nullptr || connection->handle == nullptr) {
        return -1;
    }
    return sqlite3_last_insert_rowid(connection->handle);
}

// The extra bytes only become part of the returned id; they are not written to the database here.
GixDataId SQLiteQuery::insert(GixDataType type, const QByteArray& extra) {
    const qint64 rowId = insert();
    if (status.hasError()) {
        return GixDataId();
    }
    return makeDataId(rowId, type, extra);
}

// A NULL in column 0 counts as a result and reads as 0. SELECT MAX(send) over no chunks still
// yields one row, so replaceRegion() gets length 0 for an emptied sequence rather than an error.
qint64 SQLiteQuery::selectInt64() {
    if (!step()) {
        if (!status.hasError()) {
            setError(SQLiteL10N::tr("Query produced no results: %1").arg(sql));
        }
        return -1;
    }
    return getInt64(0);
}

// The default stands in for a missing row only, not for a NULL column, which reads as 0.
qint64 SQLiteQuery::selectInt64(qint64 defaultValue) {
    if (!step()) {
        return status.hasError() ? -1 : defaultValue;
    }
    return getInt64(0);
}

void SQLiteQuery::bindString(int index, const QString& text) {
    if (!isUsable()) {
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // The UTF-8 buffer dies when this method returns, so SQLite must take its own copy. Null and
    // empty text both bind as zero-length text, not NULL.
    if (sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT)
        != SQLITE_OK) {
        setError(SQLiteL10N::tr("Error binding text value! Query: '%1', idx: %2, value: '%3'")
                     .arg(sql, QString::number(index), text));
    }
}

void SQLiteQuery::bindInt32(int index, qint32 value) {
    if (!isUsable()) {
        return;
    }
    if (sqlite3_bind_int(statement, index, value) != SQLITE_OK) {
        setError(SQLiteL10N::tr("Error binding int32 value! Query: '%1', idx: %2, value: %3")
                     .arg(sql, QString::number(index), QString::number(value)));
    }
}

void SQLiteQuery::bindInt64(int index, qint64 value) {
    if (!isUsable()) {
        return;
    }
    if (sqlite3_bind_int64(statement, index, value) != SQLITE_OK) {
        setError(SQLiteL10N::tr("Error binding int64 value! Query: '%1', idx: %2, value: %3")
                     .arg(sql, QString::number(index), QString::number(value)));
    }
}

void SQLiteQuery::bindDouble(int index, double value) {
    if (!isUsable()) {
        return;
    }
    if (sqlite3_bind_double(statement, index, value) != SQLITE_OK) {
        setError(SQLiteL10N::tr("Error binding double value! Query: '%1', idx: %2, value: %3")
                     .arg(sql, QString::number(index), QString::number(value)));
    }
}

void SQLiteQuery::bindBool(int index, bool value) {
    if (!isUsable()) {
        return;
    }
    const int number = value ? 1 : 0;
    if (sqlite3_bind_int(statement, index, number) != SQLITE_OK) {
        setError(SQLiteL10N::tr("Error binding boolean value! Query: '%1', idx: %2, value: %3")
                     .arg(sql, QString::number(index), QString::number(number)));
    }
}

// The default copy is what lets ChunkWriter::flush() truncate its chunk while the statement has
// not yet been reset.
void SQLiteQuery::bindBlob(int index, const QByteArray& bytes, bool transient) {
    if (!isUsable()) {
        return;
    }
    // A negative size binds a zero-length blob, which satisfies NOT NULL.
    const int code = bytes.isEmpty()
                         ? sqlite3_bind_zeroblob(statement, index, -1)
                         : sqlite3_bind_blob(statement, index, bytes.constData(), static_cast<int>(bytes.size()),
                                             transient ? SQLITE_TRANSIENT : SQLITE_STATIC);
    if (code != SQLITE_OK) {
        setError(SQLiteL10N::tr("Error binding blob value! Query: '%1', idx: %2, size: %3")
                     .arg(sql, QString::number(index), QString::number(bytes.size())));
    }
}

void SQLiteQuery::bindDataId(int index, const GixDataId& id) {
    bindInt64(index, dbIdOf(id));
}

void SQLiteQuery::bindType(int index, GixDataType type) {
    bindInt64(index, type);
}

// Like the other getters, valid only while step() has last returned true; isUsable() does not
// check that a row is current. A stored -1 looks the same as the failure value, so the status
// decides.
qint32 SQLiteQuery::getInt32(int column) const {
    if (!isUsable()) {
        return -1;
    }
    return sqlite3_column_int(statement, column);
}

GixDataType SQLiteQuery::getDataType(int column) const {
    if (!isUsable()) {
        return GixDataTypes::Unknown;
    }
    return static_cast<GixDataType>(sqlite3_column_int(statement, column));
}

qint64 SQLiteQuery::getInt64(int column) const {
    if (!isUsable()) {
        return -1;
    }
    return sqlite3_column_int64(statement, column);
}

double SQLiteQuery::getDouble(int column) const {
    if (!isUsable()) {
        return -1.0;
    }
    return sqlite3_column_double(statement, column);
}

QString SQLiteQuery::getString(int column) const {
    if (!isUsable()) {
        return QString();
    }
    // The text is fetched before its size, so that the byte count refers to the UTF-8 form. The
    // explicit length keeps embedded zero bytes, and a NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QByteArray SQLiteQuery::getCString(int column) const {
    if (!isUsable()) {
        return QByteArray();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArray(text, sqlite3_column_bytes(statement, column));
}

QByteArray SQLiteQuery::getBlob(int column) const {
    if (!isUsable()) {
        return QByteArray();
    }
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // SQLite returns a null pointer for a zero-length blob too, so NULL and empty blobs both come
    // back as empty bytes.
    if (data == nullptr || size == 0) {
        return QByteArray();
    }
    return QByteArray(static_cast<const char*>(data), size);
}

GixDataId SQLiteQuery::getDataId(int column, GixDataType type, const QByteArray& extra) const {
    if (!isUsable()) {
        return GixDataId();
    }
    return makeDataId(getInt64(column), type, extra);
}

GixDataId SQLiteQuery::getDataIdExt(int column) const {
    if (!isUsable()) {
        return GixDataId();
    }
    const GixDataType type = getDataType(column + 1);
    if (type == GixDataTypes::Unknown) {
        return GixDataId();
    }
    // Reading past the last column is undefined in SQLite, hence the check.
    const bool hasExtra = column + 2 < sqlite3_column_count(statement);
    return makeDataId(getInt64(column), type, hasExtra ? getBlob(column + 2) : QByteArray());
}

// Starts at the next row, so a row already fetched by step() is not included. If the fourth step
// fails, the three ids collected are dropped, and callers never get a partial list.
QList<GixDataId> SQLiteQuery::selectDataIds(GixDataType type, const QByteArray& extra) {
    QList<GixDataId> ids;
    while (step()) {
        ids.append(getDataId(0, type, extra));
    }
    return status.hasError() ? QList<GixDataId>() : ids;
}

QList<GixDataId> SQLiteQuery::selectDataIdsExt() {
    QList<GixDataId> ids;
    while (step()) {
        ids.append(getDataIdExt(0));
    }
    return status.hasError() ? QList<GixDataId>() : ids;
}

QStringList SQLiteQuery::selectStrings() {
    QStringList strings;
    while (step()) {
        strings.append(getString(0));
    }
    return status.hasError() ? QStringList() : strings;
}

} // namespace Gix
