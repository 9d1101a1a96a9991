#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "GixCore/dbi/gixdataid.h"

struct sqlite3_stmt;

namespace Gix {

class GixOpStatus;
class SQLiteConnection;

// One SQL statement on one connection: prepare, bind, step, read. Every
// SQLite failure becomes an error on the caller's status, and every
// operation first looks at that status: once it holds an error, operations
// leave SQLite alone and return their failure value, so the first error of
// a chain of calls is the one that stays.
//
// The status and the connection are not owned and must outlive the query.
// A query is not shared between threads.
class SQLiteQuery {
public:
    SQLiteQuery(const QString& sql, SQLiteConnection* connection, GixOpStatus& status);
    // Pages the result: unless `count` is -1, " LIMIT offset, count" is
    // appended so that SQLite skips `offset` rows and returns at most `count`.
    SQLiteQuery(const QString& sql, qint64 offset, qint64 count, SQLiteConnection* connection, GixOpStatus& status);
    // Finalizes the statement.
    ~SQLiteQuery();

    SQLiteQuery(const SQLiteQuery&) = delete;
    SQLiteQuery& operator=(const SQLiteQuery&) = delete;

    // Logs `message` with the statement text at TRACE to "Input/Output", even
    // when the status already failed, and sets it on the status unless the
    // status already holds an error.
    void setError(const QString& message);

    // True with a row to read; false when done or on error. Takes no lock.
    bool step();
    // Readies the statement for another run, as between the rows of a batch.
    bool reset(bool clearBindings = true);
    // Steps once more after the single expected row; another row is an error.
    void ensureDone();

    // Runs a writing statement under the connection lock. Returns -1 when the
    // statement yields no row (the normal case for INSERT, UPDATE, DELETE and
    // CREATE: nothing is checked then); otherwise the count in column 0 of its
    // first row, which must equal `expectedRows` unless that is -1.
    qint64 update(qint64 expectedRows = -1);
    // update() and the new row id under one hold of the lock; -1 on error.
    qint64 insert();
    // The new row id as an id of `type`; empty on error.
    GixDataId insert(GixDataType type, const QByteArray& extra = QByteArray());

    // Column 0 of the first row; no row is the error "Query produced no
    // results: ...". -1 on error.
    qint64 selectInt64();
    // Column 0 of the first row, `defaultValue` when there is no row; -1 on
    // error.
    qint64 selectInt64(qint64 defaultValue);

    // Parameter indexes are 1-based, as in "?1".
    void bindString(int index, const QString& text);
    void bindInt32(int index, qint32 value);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindBool(int index, bool value);
    // Empty bytes bind a zero-length blob, never NULL. Unless `transient`,
    // SQLite uses `bytes` in place: they must stay unchanged until the
    // statement is reset or finalized.
    void bindBlob(int index, const QByteArray& bytes, bool transient = true);
    // The row id part of `id`; the empty id binds 0, never NULL.
    void bindDataId(int index, const GixDataId& id);
    void bindType(int index, GixDataType type);

    // Column indexes are 0-based. On a failed status each returns its
    // failure value: -1, type 0, empty text, bytes or id.
    qint32 getInt32(int column) const;
    GixDataType getDataType(int column) const;
    qint64 getInt64(int column) const;
    double getDouble(int column) const;
    QString getString(int column) const;
    // The text as raw 8-bit bytes, not decoded.
    QByteArray getCString(int column) const;
    QByteArray getBlob(int column) const;
    // The row id in `column` as an id of `type`; row id 0 gives the empty id.
    GixDataId getDataId(int column, GixDataType type, const QByteArray& extra = QByteArray()) const;
    // Row id from `column`, type from `column` + 1 and extra bytes from the
    // blob in `column` + 2 when the statement has that column; type 0 gives
    // the empty id.
    GixDataId getDataIdExt(int column) const;

    // Every remaining row; an empty list on error.
    QList<GixDataId> selectDataIds(GixDataType type, const QByteArray& extra = QByteArray());
    QList<GixDataId> selectDataIdsExt();
    QStringList selectStrings();

    const QString& getQueryText() const { return sql; }
    GixOpStatus& getStatus() const { return status; }

private:
    void prepare();
    bool isUsable() const;
    // "Error querying database: <SQLite's message>".
    QString queryError() const;

    SQLiteConnection* connection;
    GixOpStatus& status;
    sqlite3_stmt* statement = nullptr;
    QString sql;
    // As prepared, and as the connection's statement cache knows it.
    QByteArray sqlText;
};

} // namespace Gix
