/*
 * Stores each attribute as two rows, one in Attribute and one in the value table of its type, tied
 * together by the attribute's row id. The typed getters and creators differ only in table, value
 * type and a small lambda; readAttribute and createAttribute do the work they share. The listing
 * methods return ids without values, and the type code in an id tells which getter fits it.
 * Removal picks the value table from that same code. Creating and removing touch two tables per
 * attribute, so both run inside a transaction.
 */
#include "dbi_sqlite/sqliteattributedbi.h"

#include "GixCore/globals/gixopstatus.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"

namespace Gix {

namespace {

// SQLite keeps each statement's text in sqlite_master, so every file carries
// exactly these texts, irregular blanks included.
const char* const kSchemaStatements[] = {
    "CREATE TABLE Attribute (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL,  object INTEGER, child "
    "INTEGER, otype INTEGER NOT NULL, ctype INTEGER, oextra BLOB NOT NULL, cextra BLOB,  version INTEGER NOT NULL, "
    "name TEXT NOT NULL,  FOREIGN KEY(object) REFERENCES Object(id), FOREIGN KEY(child) REFERENCES Object(id) )",
    "CREATE INDEX Attribute_name on Attribute(name)",
    "CREATE TABLE IntegerAttribute (attribute INTEGER, value INTEGER NOT NULL,  FOREIGN KEY(attribute) REFERENCES "
    "Attribute(id) )",
    "CREATE TABLE RealAttribute (attribute INTEGER, value REAL NOT NULL,  FOREIGN KEY(attribute) REFERENCES "
    "Attribute(id) )",
    "CREATE TABLE StringAttribute (attribute INTEGER, value TEXT NOT NULL,  FOREIGN KEY(attribute) REFERENCES "
    "Attribute(id) )",
    "CREATE TABLE ByteArrayAttribute (attribute INTEGER, value BLOB NOT NULL,  FOREIGN KEY(attribute) REFERENCES "
    "Attribute(id) )",
};

// Covers the attributes of all objects. There is no ORDER BY, so callers cannot rely on the order
// of the names.
const char* const kSelectNames = "SELECT DISTINCT name FROM Attribute";
// An id is read as row id, type and extra bytes, so a constant fills the third column.
// AUTOINCREMENT gives later rows larger ids, so ORDER BY id lists attributes in the order they
// were stored.
const char* const kSelectObjectAttributesByName =
    "SELECT id, type, '' FROM Attribute WHERE object = ?1 AND name = ?2 ORDER BY id";
const char* const kSelectObjectAttributes = "SELECT id, type, '' FROM Attribute WHERE object = ?1 ORDER BY id";
// The child takes ?2 here and the name moves to ?3, so the bind numbers differ from those of the
// object-only query.
const char* const kSelectPairAttributesByName =
    "SELECT id, type, '' FROM Attribute WHERE object = ?1 AND child = ?2 AND name = ?3 ORDER BY id";
const char* const kSelectPairAttributes =
    "SELECT id, type, '' FROM Attribute WHERE object = ?1 AND child = ?2 ORDER BY id";

// The id column is left out so that SQLite assigns it; the value row then needs that number as its
// own ?1.
const char* const kInsertAttribute = "INSERT INTO Attribute(type, object, child, otype, ctype, oextra, cextra, "
                                     "version, name)  VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
const char* const kInsertIntegerValue = "INSERT INTO IntegerAttribute(attribute, value) VALUES(?1, ?2)";
const char* const kInsertRealValue = "INSERT INTO RealAttribute(attribute, value) VALUES(?1, ?2)";
const char* const kInsertStringValue = "INSERT INTO StringAttribute(attribute, value) VALUES(?1, ?2)";
const char* const kInsertByteArrayValue = "INSERT INTO ByteArrayAttribute(attribute, value) VALUES(?1, ?2)";

// The value table's name is spliced in between; the columns after t.value
// are the attribute's id, object id and child id, each as row id, type and
// extra bytes, then version and name.
const QString kSelectAttributeStart =
    QStringLiteral("SELECT t.value, a.id, a.type, '', a.object, a.otype, a.oextra, a.child, a.ctype, a.cextra, "
                   "a.version, a.name  FROM Attribute AS a, ");
// An inner join, so a row comes back only if the value is in the table asked for. For an integer
// attribute with row id 7, IntegerAttribute gives one row, while RealAttribute gives none although
// Attribute does hold id 7.
const QString kSelectAttributeEnd = QStringLiteral(" AS t WHERE a.id = ?1 AND t.attribute = a.id");
// Result columns count from 0, unlike bind parameters, which count from 1. Each id takes three
// columns, so the ids start at 1, 4 and 7 and the version follows at 10. A column added to the
// SELECT shifts all those after it.
constexpr int kValueColumn = 0;
constexpr int kIdColumn = 1;
constexpr int kObjectIdColumn = 4;
constexpr int kChildIdColumn = 7;
constexpr int kVersionColumn = 10;
constexpr int kNameColumn = 11;

// These are joined into the SQL text because a bind parameter cannot stand for a table name. They
// must match the names in kSchemaStatements.
const QString kIntegerTable = QStringLiteral("IntegerAttribute");
const QString kRealTable = QStringLiteral("RealAttribute");
const QString kStringTable = QStringLiteral("StringAttribute");
const QString kByteArrayTable = QStringLiteral("ByteArrayAttribute");

// The schema declares no ON DELETE action, so deleting an Attribute row does not take its value
// along; the statements below do that, one for each value table.
const char* const kDeleteAttribute = "DELETE FROM Attribute WHERE id = ?1";
const char* const kDeleteIntegerValue = "DELETE FROM IntegerAttribute WHERE attribute = ?1";
const char* const kDeleteRealValue = "DELETE FROM RealAttribute WHERE attribute = ?1";
const char* const kDeleteStringValue = "DELETE FROM StringAttribute WHERE attribute = ?1";
const char* const kDeleteByteArrayValue = "DELETE FROM ByteArrayAttribute WHERE attribute = ?1";

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

// Reads the attribute `id` from the value table `table`, its value through
// `readValue(query)`. No row is "Attribute not found!" and gives empty ids and
// name with the reader's failure value, which it returns on a failed status.
template <typename Attribute, typename ReadValue>
Attribute readAttribute(const QString& table, const GixDataId& id, SQLiteConnection* connection,
                        GixOpStatus& status, ReadValue readValue) {
    Attribute attribute;
    SQLiteQuery query(kSelectAttributeStart + table + kSelectAttributeEnd, connection, status);
    query.bindDataId(1, id);
    // False stands for a failed query as well as for no row, so an error already in the status is
    // kept and only a plain miss gets the text below.
    if (!query.step()) {
        if (!status.hasError()) {
            status.setError(SQLiteL10N::tr("Attribute not found!"));
        }
        attribute.value = readValue(query);
        return attribute;
    }
    // Taken from the row rather than from the argument, so the returned id carries the stored
    // type.
    attribute.id = query.getDataIdExt(kIdColumn);
    attribute.objectId = query.getDataIdExt(kObjectIdColumn);
    attribute.childId = query.getDataIdExt(kChildIdColumn);
    attribute.version = query.getInt64(kVersionColumn);
    attribute.name = query.getString(kNameColumn);
    attribute.value = readValue(query);
    // One row is expected: a.id is the primary key, though the value table's schema itself does
    // not limit an attribute to one value.
    query.ensureDone();
    return attribute;
}

// Stores the Attribute row of `attribute` as `type` and its value row with
// `insertValue`, whose ?1 is the row id and whose ?2 `bindValue(query)`
// binds, in one transaction, so that no attribute is left without its value.
// `attribute.id` is set once both are stored.
template <typename Attribute, typename BindValue>
void createAttribute(Attribute& attribute, GixDataType type, const char* insertValue, SQLiteConnection* connection,
                     GixOpStatus& status, BindValue bindValue) {
    // Leaves before a transaction is opened, with the attribute untouched.
    if (status.hasError()) {
        return;
    }
    // Declared outside the block because the id is built only after the transaction has ended.
    qint64 rowId = -1;
    {
        // Declared before the queries, so it is destroyed after them: both statements are finished
        // with by the time the transaction ends. The block also closes before the status is
        // checked below, so an error reported at that point still keeps the id from being set.
        SQLiteTransaction transaction(connection, status);
        SQLiteQuery insertAttribute(sql(kInsertAttribute), connection, status);
        insertAttribute.bindType(1, type);
        insertAttribute.bindDataId(2, attribute.objectId);
        insertAttribute.bindDataId(3, attribute.childId);
        // The object and child columns hold row ids alone. Their types and extra bytes go into
        // columns of their own, from which readAttribute puts the full ids together again.
        insertAttribute.bindType(4, typeOf(attribute.objectId));
        insertAttribute.bindType(5, typeOf(attribute.childId));
        insertAttribute.bindBlob(6, extraOf(attribute.objectId));
        insertAttribute.bindBlob(7, extraOf(attribute.childId));
        insertAttribute.bindInt64(8, attribute.version);
        insertAttribute.bindString(9, attribute.name);
        // Must run before the value insert, which stores this row id as its key.
        rowId = insertAttribute.insert();

        SQLiteQuery insert(sql(insertValue), connection, status);
        insert.bindInt64(1, rowId);
        bindValue(insert);
        insert.update();
    }
    if (!status.hasError()) {
        // The type becomes part of the id; removeAttributes later relies on it to find the value
        // table.
        attribute.id = makeDataId(rowId, type);
    }
}

} // namespace

SQLiteAttributeDbi::SQLiteAttributeDbi(SQLiteDbi* dbi)
    : GixAttributeDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteAttributeDbi::~SQLiteAttributeDbi() = default;

void SQLiteAttributeDbi::initSqlSchema(GixOpStatus& status) {
    // Array order matters: the index can only be created once the Attribute table exists.
    for (const char* statement : kSchemaStatements) {
        SQLiteQuery(sql(statement), connection, status).update();
    }
}

QStringList SQLiteAttributeDbi::getAvailableAttributeNames(GixOpStatus& status) {
    return SQLiteQuery(sql(kSelectNames), connection, status).selectStrings();
}

QList<GixDataId> SQLiteAttributeDbi::getObjectAttributes(const GixDataId& objectId, const QString& name,
                                                         GixOpStatus& status) {
    // An empty name means any name. The text without a name has no ?2, which is why the bind below
    // depends on the same test. Neither text looks at the child, so attributes set on a pair are
    // listed too when this object is the first of the two.
    SQLiteQuery query(sql(name.isEmpty() ? kSelectObjectAttributes : kSelectObjectAttributesByName), connection,
                      status);
    query.bindDataId(1, objectId);
    if (!name.isEmpty()) {
        query.bindString(2, name);
    }
    return query.selectDataIdsExt();
}

QList<GixDataId> SQLiteAttributeDbi::getObjectPairAttributes(const GixDataId& objectId, const GixDataId& childId,
                                                             const QString& name, GixOpStatus& status) {
    // The same rule for an empty name, with the name at ?3. The order of the pair counts: (5, 9)
    // does not find attributes stored for (9, 5).
    SQLiteQuery query(sql(name.isEmpty() ? kSelectPairAttributes : kSelectPairAttributesByName), connection, status);
    query.bindDataId(1, objectId);
    query.bindDataId(2, childId);
    if (!name.isEmpty()) {
        query.bindString(3, name);
    }
    return query.selectDataIdsExt();
}

GixIntegerAttribute SQLiteAttributeDbi::getIntegerAttribute(const GixDataId& id, GixOpStatus& status) {
    // The lambda also runs when no row was found, to supply the value returned with the failed
    // status.
    return readAttribute<GixIntegerAttribute>(kIntegerTable, id, connection, status, [](const SQLiteQuery& query) {
        return query.getInt64(kValueColumn);
    });
}

GixRealAttribute SQLiteAttributeDbi::getRealAttribute(const GixDataId& id, GixOpStatus& status) {
    return readAttribute<GixRealAttribute>(kRealTable, id, connection, status, [](const SQLiteQuery& query) {
        return query.getDouble(kValueColumn);
    });
}

GixStringAttribute SQLiteAttributeDbi::getStringAttribute(const GixDataId& id, GixOpStatus& status) {
    return readAttribute<GixStringAttribute>(kStringTable, id, connection, status, [](const SQLiteQuery& query) {
        return query.getString(kValueColumn);
    });
}

GixByteArrayAttribute SQLiteAttributeDbi::getByteArrayAttribute(const GixDataId& id, GixOpStatus& status) {
    return readAttribute<GixByteArrayAttribute>(kByteArrayTable, id, connection, status,
                                                [](const SQLiteQuery& query) { return query.getBlob(kValueColumn); });
}

QList<GixDataId> SQLiteAttributeDbi::filterAttributes(const QString&, const GixDataId&, const GixDataId&, qint64,
                                                      qint64, GixOpStatus& status) {
    if (!status.hasError()) {
        status.setError(SQLiteL10N::tr("not implemented"));
    }
    return QList<GixDataId>();
}

void SQLiteAttributeDbi::removeAttributes(const QList<GixDataId>& ids, GixOpStatus& status) {
    // As in createAttribute, no transaction is opened on a status that has already failed.
    if (status.hasError()) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    // The statements are made once and run again for each id, which spares a lookup or a prepare
    // per attribute.
    SQLiteQuery deleteAttribute(sql(kDeleteAttribute), connection, status);
    SQLiteQuery deleteInteger(sql(kDeleteIntegerValue), connection, status);
    SQLiteQuery deleteReal(sql(kDeleteRealValue), connection, status);
    SQLiteQuery deleteString(sql(kDeleteStringValue), connection, status);
    SQLiteQuery deleteByteArray(sql(kDeleteByteArrayValue), connection, status);
    for (const GixDataId& id : ids) {
        // The first failure ends the loop, so later ids are not tried.
        if (status.hasError()) {
            return;
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
        // round resets before it binds.
        deleteAttribute.reset();
        deleteAttribute.bindDataId(1, id);
        deleteAttribute.update();

        SQLiteQuery* deleteValue = nullptr;
        // The type comes from the id passed in and is not looked up in the Attribute row. An id
        // typed RealAttribute therefore clears RealAttribute alone.
        const GixDataType type = typeOf(id);
        switch (type) {
        case GixDataTypes::IntegerAttribute:
            deleteValue = &deleteInteger;
            break;
        case GixDataTypes::RealAttribute:
            deleteValue = &deleteReal;
            break;
        case GixDataTypes::StringAttribute:
            deleteValue = &deleteString;
            break;
        case GixDataTypes::ByteArrayAttribute:
            deleteValue = &deleteByteArray;
            break;
        default:
            // Set while the transaction is still open, since the Attribute row of this id has
            // already been deleted in it.
            status.setError(SQLiteL10N::tr("Unsupported attribute type: %1").arg(type));
            return;
        }
        deleteValue->reset();
        deleteValue->bindDataId(1, id);
        deleteValue->update();
    }
}

void SQLiteAttributeDbi::removeObjectAttributes(const GixDataId& objectId, GixOpStatus& status) {
    // The empty name selects all attributes whose first object is this one, with or without a
    // child. Those that name it only as the child are not found.
    const QList<GixDataId> ids = getObjectAttributes(objectId, QString(), status);
    // Without attributes there is nothing to delete, so no transaction is opened.
    if (status.hasError() || ids.isEmpty()) {
        return;
    }
    removeAttributes(ids, status);
}

void SQLiteAttributeDbi::createIntegerAttribute(GixIntegerAttribute& attribute, GixOpStatus& status) {
    // Capturing by reference works because createAttribute calls the lambda before it returns. The
    // lambda binds only ?2; the row id at ?1 is bound before it runs.
    createAttribute(attribute, GixDataTypes::IntegerAttribute, kInsertIntegerValue, connection, status,
                    [&attribute](SQLiteQuery& insert) { insert.bindInt64(2, attribute.value); });
}

void SQLiteAttributeDbi::createRealAttribute(GixRealAttribute& attribute, GixOpStatus& status) {
    createAttribute(attribute, GixDataTypes::RealAttribute, kInsertRealValue, connection, status,
                    [&attribute](SQLiteQuery& insert) { insert.bindDouble(2, attribute.value); });
}

void SQLiteAttributeDbi::createStringAttribute(GixStringAttribute& attribute, GixOpStatus& status) {
    createAttribute(attribute, GixDataTypes::StringAttribute, kInsertStringValue, connection, status,
                    [&attribute](SQLiteQuery& insert) { insert.bindString(2, attribute.value); });
}

void SQLiteAttributeDbi::createByteArrayAttribute(GixByteArrayAttribute& attribute, GixOpStatus& status) {
    createAttribute(attribute, GixDataTypes::ByteArrayAttribute, kInsertByteArrayValue, connection, status,
                    [&attribute](SQLiteQuery& insert) { insert.bindBlob(2, attribute.value); });
}

} // namespace Gix
