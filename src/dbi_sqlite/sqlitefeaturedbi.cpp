/*
 * Keeps features, their name/value keys and their places on sequences in three SQLite tables:
 * Feature, FeatureKey and an R*Tree that finds features by region. A GixFeatureQuery passes
 * through buildFeatureStatement and prepareFeatureQuery to become a bound statement, which is then
 * counted or handed to an iterator; reads by id use fixed statements. Writes check ids and
 * coordinates first, and those that touch several tables run in one transaction. The R*Tree
 * repeats the location held in Feature, so code that adds, moves or removes a feature has to
 * change both. Reads and writes do nothing when `status` already holds an error.
 */
#include "dbi_sqlite/sqlitefeaturedbi.h"

#include <limits>
#include <variant>
#include <vector>

#include <QStringList>

#include "GixCore/globals/gixopstatus.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqliteutils.h"
#include "dbi_sqlite/sqlrsiterator.h"

namespace Gix {

namespace {

// SQLite keeps each statement's text in sqlite_master, so every file carries
// exactly these texts, irregular blanks included.
const char* const kSchemaStatements[] = {
    ("CREATE TABLE Feature (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, parent INTEGER, sequence INTEGER NOT "
     "NULL,  rversion INTEGER NOT NULL DEFAULT 0, lversion INTEGER NOT NULL DEFAULT 0, strand INTEGER NOT NULL "
     "DEFAULT 0, start INTEGER NOT NULL DEFAULT 0, len INTEGER NOT NULL DEFAULT 0,  FOREIGN KEY(sequence) "
     "REFERENCES Object(id))"),
    ("CREATE TABLE FeatureKey (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, feature INTEGER NOT NULL,  name "
     "TEXT NOT NULL, value TEXT NOT NULL,  FOREIGN KEY(feature) REFERENCES Feature(id))"),
    "CREATE VIRTUAL TABLE FeatureLocationRTreeIndex USING rtree_i32(id, start, end)",
    // A feature's keys and children, and a sequence's features, are read by
    // these columns.
    "CREATE INDEX FeatureKey_feature ON FeatureKey(feature)",
    "CREATE INDEX Feature_parent ON Feature(parent)",
    "CREATE INDEX Feature_sequence ON Feature(sequence)",
};

// The columns that SqlFeatureRSLoader reads, in its order.
const QString kFeatureColumns =
    QStringLiteral("f.id, f.parent, f.sequence, f.rversion, f.lversion, f.strand, f.start, f.len ");
// Takes the place of the column list in front of the same FROM and WHERE text, so that a count and
// an iteration of one query see the same rows.
const QString kCountClause = QStringLiteral("SELECT COUNT(*)");

const char* const kSelectFeatureTail = " FROM Feature AS f WHERE id = ?1";
// Keys come back in the order they were added, so that a later key of a
// name can stand for the feature's current value.
const char* const kSelectAllSpans = "SELECT id, parent, start, len, strand FROM Feature";
// Both span statements must list the same columns in the same order, because getFeatureSpans reads
// either of them by position.
const char* const kSelectSpans = "SELECT id, parent, start, len, strand FROM Feature WHERE sequence = ?1";
const char* const kSelectKeys = "SELECT name, value FROM FeatureKey WHERE feature = ?1 ORDER BY id";
// rversion and lversion are left out, so a new row takes their column default of 0.
const char* const kInsertFeature =
    "INSERT INTO Feature(parent, sequence, strand, start, len) VALUES(?1, ?2, ?3, ?4, ?5)";
const char* const kInsertKey = "INSERT INTO FeatureKey(feature, name, value) VALUES(?1, ?2, ?3)";
const char* const kInsertLocation = "INSERT INTO FeatureLocationRTreeIndex(id, start, end) VALUES(?1, ?2, ?3)";
// Matches by content, not by row id: if a feature has the same name and value twice, both rows go.
const char* const kDeleteKey = "DELETE FROM FeatureKey WHERE feature = ?1 AND name = ?2 AND value = ?3";
const char* const kDeleteKeysByName = "DELETE FROM FeatureKey WHERE feature = ?1 AND name = ?2";
const char* const kUpdateFeatureLocation = "UPDATE Feature SET strand = ?1, start = ?2, len = ?3 WHERE id = ?4";
// The index holds start and end where Feature holds start and length. A feature at start 100 with
// length 50 and an endPos() of 150 is stored as (100, 50) there and (100, 150) here.
const char* const kUpdateIndexedLocation = "UPDATE FeatureLocationRTreeIndex SET start = ?1, end = ?2 WHERE id = ?3";
const char* const kDeleteKeys = "DELETE FROM FeatureKey WHERE feature = ?1";
const char* const kDeleteLocation = "DELETE FROM FeatureLocationRTreeIndex WHERE id = ?1";
const char* const kDeleteFeature = "DELETE FROM Feature WHERE id = ?1";

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

// Turns the current row of a statement into a GixFeature. Columns are read by position, so a
// change to kFeatureColumns needs the same change here, and the statement must already stand on a
// row.
class SqlFeatureRSLoader : public SqlRSLoader<GixFeature> {
public:
    GixFeature load(SQLiteQuery& query) override {
        GixFeature feature;
        feature.id = query.getDataId(0, GixDataTypes::Feature);
        feature.parentId = query.getDataId(1, GixDataTypes::Feature);
        feature.sequenceId = query.getDataId(2, GixDataTypes::Sequence);
        feature.rversion = query.getInt64(3);
        feature.lversion = query.getInt64(4);
        feature.location.strand = strandFromStored(query.getInt32(5));
        feature.location.region = GixRegion(query.getInt64(6), query.getInt64(7));
        return feature;
    }
};

// The R*Tree stores 32-bit coordinates and silently wraps larger ones, which
// would index the feature at a wrong place.
bool checkIndexableRegion(const GixRegion& region, GixOpStatus& status) {
    // The arithmetic is done in 64 bits so that a value past the limit can still be seen. Both
    // limits themselves are allowed.
    constexpr qint64 kLowest = std::numeric_limits<qint32>::min();
    constexpr qint64 kHighest = std::numeric_limits<qint32>::max();
    const qint64 end = region.endPos();
    // The end is tested as well as the start, since the index stores both. A start of 2147483600
    // fits, but with an end of 2147483700 the region is refused, the highest value being
    // 2147483647.
    if (region.start >= kLowest && region.start <= kHighest && end >= kLowest && end <= kHighest) {
        return true;
    }
    status.setError(SQLiteL10N::tr("Feature location %1..%2 does not fit the 32-bit location index")
                        .arg(QString::number(region.start), QString::number(end)));
    return false;
}

// Gives the SQL operator put between fk.value and its parameter. The column is TEXT, so the
// ordering operators compare characters, not numbers: "10" is less than "9".
QString comparisonText(GixComparisonOp op) {
    switch (op) {
    case GixComparisonOp::Equal:
        return QStringLiteral("=");
    case GixComparisonOp::NotEqual:
        return QStringLiteral("!=");
    case GixComparisonOp::Greater:
        return QStringLiteral(">");
    case GixComparisonOp::GreaterOrEqual:
        return QStringLiteral(">=");
    case GixComparisonOp::Less:
        return QStringLiteral("<");
    case GixComparisonOp::LessOrEqual:
        return QStringLiteral("<=");
    case GixComparisonOp::None:
        break;
    }
    // Makes the statement fail to prepare: a value filter needs an operator.
    return QStringLiteral("?");
}

// Every order other than Descending becomes ASC, None included, so callers test for None before
// they ask for a clause.
QString orderText(const QString& column, GixOrderOp order) {
    return QStringLiteral(" ORDER BY %1 %2")
        .arg(column, order == GixOrderOp::Descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

using QueryParameter = std::variant<qint64, QString>;

// The statement text of a feature query and the values of its numbered
// parameters, in parameter order.
struct FeatureStatement {
    QString text;
    // The element at position i belongs to parameter i + 1, since SQLite numbers parameters from
    // 1.
    std::vector<QueryParameter> parameters;
};

// Collects the conditions and their parameters in one pass, so that text and
// bindings cannot drift apart. False, with the error on `status`, for an
// invalid query.
bool buildFeatureStatement(const QString& selectClause, const GixFeatureQuery& query, bool withOrdering,
                           FeatureStatement& statement, GixOpStatus& status) {
    QStringList conditions;
    // The value is added before the text is built, so the new size of the list is the number of
    // its parameter. The first condition on a parent therefore reads "f.parent=?1" and the next
    // one uses ?2.
    const auto addCondition = [&](const QString& column, const QString& op, const QueryParameter& value) {
        statement.parameters.push_back(value);
        conditions.append(column + op + QStringLiteral("?") + QString::number(statement.parameters.size()));
    };

    // A region of zero or negative length means no region filter at all; its start is then
    // ignored.
    const bool byRegion = query.intersectRegion.length > 0;
    // With a region the location index must drive the search: an index on
    // the sequence, or on the parent of every top-level feature, would have
    // SQLite walk every feature of a chromosome, one location lookup each.
    // The unary plus keeps these columns' indexes out of the plan.
    const QString broadColumnPrefix = byRegion ? QStringLiteral("+") : QString();
    // A given parent takes precedence over `topLevelOnly`, which is then not looked at. Its column
    // gets no plus sign, so the index on parent stays usable even together with a region.
    if (!query.parentId.isEmpty()) {
        if (!checkDataIdType(query.parentId, GixDataTypes::Feature, status)) {
            return false;
        }
        addCondition(QStringLiteral("f.parent"), QStringLiteral("="), dbIdOf(query.parentId));
    } else if (query.topLevelOnly) {
        // Top-level features are the rows whose parent is 0.
        addCondition(broadColumnPrefix + QStringLiteral("f.parent"), QStringLiteral("="), qint64(0));
    }
    if (!query.sequenceId.isEmpty()) {
        if (!checkDataIdType(query.sequenceId, GixDataTypes::Sequence, status)) {
            return false;
        }
        addCondition(broadColumnPrefix + QStringLiteral("f.sequence"), QStringLiteral("="), dbIdOf(query.sequenceId));
    }
    // One join with FeatureKey serves both key filters, so a name and a value given together must
    // be found in the same key row, not in two different keys of the feature.
    const bool byKey = !query.keyName.isEmpty() || !query.keyValue.isEmpty();
    if (!query.keyName.isEmpty()) {
        addCondition(QStringLiteral("fk.name"), QStringLiteral("="), query.keyName);
    }
    if (!query.keyValue.isEmpty()) {
        addCondition(QStringLiteral("fk.value"), comparisonText(query.keyValueCompareOp), query.keyValue);
    }
    if (byRegion) {
        // The start goes in before the end, and the two numbers below rely on that. After a
        // sequence condition that took ?1, the start is ?2 and the end is ?3.
        statement.parameters.push_back(query.intersectRegion.start);
        statement.parameters.push_back(query.intersectRegion.endPos());
        const qint64 endParameter = static_cast<qint64>(statement.parameters.size());
        // Strict comparisons select overlap and leave out regions that only touch. For a query
        // from 100 to 150, a feature from 140 to 160 matches because 140 < 150 and 160 > 100,
        // while one from 150 to 170 does not. The `fr.id = f.id` part ties each index entry to its
        // own feature; without it every hit would be paired with every feature.
        conditions.append(QStringLiteral("(fr.start < ?%2 AND fr.end > ?%1) AND fr.id = f.id ")
                              .arg(endParameter - 1)
                              .arg(endParameter));
    }
    QString where = conditions.join(QStringLiteral(" AND "));
    // `byKey` means that at least one key condition was added above, so `where` is not empty here
    // and the leading AND has something to follow.
    if (byKey) {
        where += QStringLiteral(" AND fk.feature = f.id ");
    }

    QString ordering;
    if (withOrdering) {
        // At most one ordering is used: key name first, then key value, then start position. The
        // start position is read from the location index, which is joined only for a region query,
        // so without a region that ordering is ignored.
        if (query.keyNameOrder != GixOrderOp::None) {
            ordering = orderText(QStringLiteral("fk.name"), query.keyNameOrder);
        } else if (query.keyValueOrder != GixOrderOp::None) {
            ordering = orderText(QStringLiteral("fk.value"), query.keyValueOrder);
        } else if (query.startPosOrder != GixOrderOp::None && byRegion) {
            ordering = orderText(QStringLiteral("fr.start"), query.startPosOrder);
        }
    }

    // Each extra table is listed under the same flag that adds its join condition to `where`.
    // Listing one without its condition would multiply the rows, and a condition without its table
    // would not prepare.
    QString tables = QStringLiteral("Feature AS f");
    if (byKey) {
        tables += QStringLiteral(", FeatureKey AS fk");
    }
    if (byRegion) {
        tables += QStringLiteral(", FeatureLocationRTreeIndex AS fr");
    }
    statement.text = selectClause + QStringLiteral(" FROM ") + tables;
    if (!where.isEmpty()) {
        statement.text += QStringLiteral(" WHERE ") + where;
    }
    // The ordering is either empty or begins with its own blank, so it can be appended as it is.
    statement.text += ordering;
    return true;
}

std::unique_ptr<SQLiteQuery> prepareFeatureQuery(const QString& selectClause, const GixFeatureQuery& query,
                                                 bool withOrdering, SQLiteConnection* connection,
                                                 GixOpStatus& status) {
    FeatureStatement statement;
    if (!buildFeatureStatement(selectClause, query, withOrdering, statement, status)) {
        return nullptr;
    }
    // Preparing and binding report to the same `status`, so the single test after the loop covers
    // both. The caller owns the returned statement, which is bound but not yet stepped; null means
    // that the query could not be built, prepared or bound.
    auto prepared = std::make_unique<SQLiteQuery>(statement.text, connection, status);
    int index = 1;
    for (const QueryParameter& parameter : statement.parameters) {
        // Ids and coordinates travel as integers and key names and values as text; the variant
        // keeps each parameter's type until it is bound.
        if (const qint64* number = std::get_if<qint64>(&parameter)) {
            prepared->bindInt64(index, *number);
        } else {
            prepared->bindString(index, std::get<QString>(parameter));
        }
        ++index;
    }
    if (status.hasError()) {
        return nullptr;
    }
    return prepared;
}

} // namespace

SQLiteFeatureDbi::SQLiteFeatureDbi(SQLiteDbi* dbi)
    : GixFeatureDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteFeatureDbi::~SQLiteFeatureDbi() = default;

// The statements run in array order, because each index names a table that an earlier statement
// creates.
void SQLiteFeatureDbi::initSqlSchema(GixOpStatus& status) {
    for (const char* statement : kSchemaStatements) {
        SQLiteQuery(sql(statement), connection, status).update();
    }
}

// An empty feature comes back for an error and also for an id without a row, so the caller has to
// look at `status` and at the returned id to tell the cases apart.
GixFeature SQLiteFeatureDbi::getFeature(const GixDataId& id, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(id, GixDataTypes::Feature, status)) {
        return GixFeature();
    }
    SQLiteQuery query(QStringLiteral("SELECT ") + kFeatureColumns + sql(kSelectFeatureTail), connection, status);
    query.bindDataId(1, id);
    if (!query.step()) {
        return GixFeature();
    }
    return SqlFeatureRSLoader().load(query);
}

// Returns -1 when the statement cannot be made ready, which keeps that case apart from a count of
// 0. No ordering is requested, as it cannot change a count.
qint64 SQLiteFeatureDbi::countFeatures(const GixFeatureQuery& query, GixOpStatus& status) {
    if (status.hasError()) {
        return -1;
    }
    std::unique_ptr<SQLiteQuery> count = prepareFeatureQuery(kCountClause, query, false, connection, status);
    if (count == nullptr) {
        return -1;
    }
    return count->selectInt64();
}

std::unique_ptr<GixDbiIterator<GixFeature>> SQLiteFeatureDbi::getFeatures(const GixFeatureQuery& query,
                                                                          GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    std::unique_ptr<SQLiteQuery> select =
        prepareFeatureQuery(QStringLiteral("SELECT ") + kFeatureColumns, query, true, connection, status);
    if (select == nullptr) {
        return nullptr;
    }
    // The iterator takes over the statement and the loader, so both live as long as it does.
    return std::make_unique<SqlRSIterator<GixFeature>>(std::move(select), std::make_unique<SqlFeatureRSLoader>(),
                                                       nullptr, GixFeature());
}

std::vector<GixFeatureSpan> SQLiteFeatureDbi::getFeatureSpans(const GixDataId& sequenceId, GixOpStatus& status) {
    std::vector<GixFeatureSpan> spans;
    // An empty sequence id asks for the spans of all sequences. It skips the type check, and the
    // statement chosen for it has no parameter to bind.
    const bool anySequence = sequenceId.isEmpty();
    if (status.hasError() || (!anySequence && !checkDataIdType(sequenceId, GixDataTypes::Sequence, status))) {
        return spans;
    }
    SQLiteQuery query(sql(anySequence ? kSelectAllSpans : kSelectSpans), connection, status);
    if (!anySequence) {
        query.bindDataId(1, sequenceId);
    }
    while (query.step()) {
        spans.push_back(GixFeatureSpan{query.getInt64(0), query.getInt64(1),
                                       GixRegion(query.getInt64(2), query.getInt64(3)),
                                       strandFromStored(query.getInt32(4))});
    }
    // Rows read before an error are dropped, so that a partial list is not mistaken for the whole.
    if (status.hasError()) {
        spans.clear();
    }
    return spans;
}

QList<GixFeatureKey> SQLiteFeatureDbi::getFeatureKeys(const GixDataId& featureId, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(featureId, GixDataTypes::Feature, status)) {
        return QList<GixFeatureKey>();
    }
    SQLiteQuery query(sql(kSelectKeys), connection, status);
    query.bindDataId(1, featureId);
    QList<GixFeatureKey> keys;
    while (query.step()) {
        keys.append(GixFeatureKey(query.getString(0), query.getString(1)));
    }
    // A cancel is treated like an error here: the keys gathered so far are discarded, since the
    // list may have been cut short.
    if (status.isCanceledOrFailed()) {
        return QList<GixFeatureKey>();
    }
    return keys;
}

namespace {

// The three statements that store a feature, prepared once for all the
// features of one call.
class FeatureInserter {
public:
    FeatureInserter(SQLiteConnection* connection, GixOpStatus& status)
        : featureInsert(sql(kInsertFeature), connection, status),
          keyInsert(sql(kInsertKey), connection, status),
          locationInsert(sql(kInsertLocation), connection, status) {
    }

    // Writes the feature row first, because its new id is what the key rows and the index entry
    // refer to. It opens no transaction itself: the caller must hold one, and may use the returned
    // id only once `status` is known to be free of errors.
    GixDataId insert(const GixFeature& feature, const QList<GixFeatureKey>& keys, GixOpStatus& status) {
        const GixRegion& region = feature.location.region;
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
        // reuse starts with a reset.
        featureInsert.reset();
        featureInsert.bindDataId(1, feature.parentId);
        featureInsert.bindDataId(2, feature.sequenceId);
        featureInsert.bindInt32(3, static_cast<qint32>(feature.location.strand));
        featureInsert.bindInt64(4, region.start);
        featureInsert.bindInt64(5, region.length);
        const GixDataId id = featureInsert.insert(GixDataTypes::Feature);
        for (const GixFeatureKey& key : keys) {
            if (status.hasError()) {
                break;
            }
            keyInsert.reset();
            keyInsert.bindDataId(1, id);
            keyInsert.bindString(2, key.name);
            keyInsert.bindString(3, key.value);
            keyInsert.update();
        }
        locationInsert.reset();
        // The index entry takes the feature's own id, which is what lets region queries join the
        // two tables and later updates find the entry.
        locationInsert.bindDataId(1, id);
        locationInsert.bindInt64(2, region.start);
        locationInsert.bindInt64(3, region.endPos());
        locationInsert.update();
        return id;
    }

private:
    SQLiteQuery featureInsert;
    SQLiteQuery keyInsert;
    SQLiteQuery locationInsert;
};

// The checks stop at the first failure, so `status` carries the error of that one.
bool checkStorable(const GixFeature& feature, GixOpStatus& status) {
    return checkDataIdType(feature.parentId, GixDataTypes::Feature, status) &&
           checkDataIdType(feature.sequenceId, GixDataTypes::Sequence, status) &&
           checkIndexableRegion(feature.location.region, status);
}

} // namespace

// A cancel does not split a feature from its keys or its index entry: the
// whole feature is stored or, on an error, nothing of it.
void SQLiteFeatureDbi::createFeature(GixFeature& feature, const QList<GixFeatureKey>& keys, GixOpStatus& status) {
    // The tree function takes its children by non-const reference, which is why an empty list
    // needs a variable here.
    QList<GixFeature> noChildren;
    createFeatureTree(feature, keys, noChildren, QList<QList<GixFeatureKey>>(), status);
}

void SQLiteFeatureDbi::createFeatureTree(GixFeature& feature, const QList<GixFeatureKey>& keys,
                                         QList<GixFeature>& children, const QList<QList<GixFeatureKey>>& childKeys,
                                         GixOpStatus& status) {
    if (status.hasError() || !checkStorable(feature, status)) {
        return;
    }
    // All child regions are checked before anything is written. The children's own parent and
    // sequence ids are not checked, because they are overwritten below.
    for (const GixFeature& child : std::as_const(children)) {
        if (!checkIndexableRegion(child.location.region, status)) {
            return;
        }
    }
    GixDataId id;
    QList<GixDataId> childIds;
    childIds.reserve(children.size());
    {
        // The transaction is declared before the inserter and so is destroyed after it: the
        // prepared statements are gone by the time the transaction ends. The closing brace ends
        // it, and only then does `status` tell whether everything was stored.
        SQLiteTransaction transaction(connection, status);
        FeatureInserter inserter(connection, status);
        id = inserter.insert(feature, keys, status);
        for (qsizetype i = 0; i < children.size() && !status.hasError(); i++) {
            GixFeature& child = children[i];
            // Each child is placed under the new feature and on its sequence, whatever the caller
            // had set. These two fields stay changed in the caller's list even if the transaction
            // fails; the ids do not. Only one level is stored here, as a child has no children of
            // its own in the arguments.
            child.parentId = id;
            child.sequenceId = feature.sequenceId;
            // value() gives an empty list when `childKeys` is shorter than `children`, so a child
            // without an entry is stored without keys.
            childIds.append(inserter.insert(child, childKeys.value(i), status));
        }
    }
    // Set only once the transaction has committed: a rolled-back feature has
    // no id.
    if (status.hasError()) {
        return;
    }
    feature.id = id;
    // Without an error the loop above ran to its end, so `childIds` has one id for each child, in
    // the same order.
    for (qsizetype i = 0; i < children.size(); i++) {
        children[i].id = childIds.at(i);
    }
}

// Adds a row without looking for an equal one, so the same name and value added twice are both
// kept and both returned by getFeatureKeys. A single statement is atomic in SQLite, so no
// transaction is opened.
void SQLiteFeatureDbi::addKey(const GixDataId& featureId, const GixFeatureKey& key, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(featureId, GixDataTypes::Feature, status)) {
        return;
    }
    SQLiteQuery query(sql(kInsertKey), connection, status);
    query.bindDataId(1, featureId);
    query.bindString(2, key.name);
    query.bindString(3, key.value);
    query.update();
}

void SQLiteFeatureDbi::removeKey(const GixDataId& featureId, const GixFeatureKey& key, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(featureId, GixDataTypes::Feature, status)) {
        return;
    }
    // Name and value must both match; keys of the same name with another value stay.
    SQLiteQuery query(sql(kDeleteKey), connection, status);
    query.bindDataId(1, featureId);
    query.bindString(2, key.name);
    query.bindString(3, key.value);
    query.update();
}

// Removes every key of that name whatever its value, in one statement.
void SQLiteFeatureDbi::removeKeysByName(const GixDataId& featureId, const QString& name, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(featureId, GixDataTypes::Feature, status)) {
        return;
    }
    SQLiteQuery query(sql(kDeleteKeysByName), connection, status);
    query.bindDataId(1, featureId);
    query.bindString(2, name);
    query.update();
}

// The feature row and its index entry change together, whatever a cancel
// does meanwhile.
void SQLiteFeatureDbi::updateLocation(const GixDataId& featureId, const GixFeatureLocation& location,
                                      GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(featureId, GixDataTypes::Feature, status)
        || !checkIndexableRegion(location.region, status)) {
        return;
    }
    // Opened only after the id and the region have passed their checks, so a refused location
    // starts no transaction. As the first local object it is destroyed last, after both
    // statements.
    SQLiteTransaction transaction(connection, status);
    SQLiteQuery featureUpdate(sql(kUpdateFeatureLocation), connection, status);
    featureUpdate.bindInt32(1, static_cast<qint32>(location.strand));
    featureUpdate.bindInt64(2, location.region.start);
    featureUpdate.bindInt64(3, location.region.length);
    featureUpdate.bindDataId(4, featureId);
    featureUpdate.update();

    SQLiteQuery indexUpdate(sql(kUpdateIndexedLocation), connection, status);
    indexUpdate.bindInt64(1, location.region.start);
    // Must describe the same region as the row updated above: region queries search by this start
    // and end, while the location returned to callers comes from Feature.
    indexUpdate.bindInt64(2, location.region.endPos());
    indexUpdate.bindDataId(3, featureId);
    indexUpdate.update();
}

void SQLiteFeatureDbi::removeFeature(const GixDataId& featureId, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(featureId, GixDataTypes::Feature, status)) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    // Key rows go before the feature row because their foreign key refers to it. The R*Tree entry
    // needs its own statement, since a virtual table takes no part in foreign keys and would
    // otherwise keep the entry. Features that have this one as their parent are not touched.
    for (const char* statement : {kDeleteKeys, kDeleteLocation, kDeleteFeature}) {
        SQLiteQuery query(sql(statement), connection, status);
        query.bindDataId(1, featureId);
        query.update();
    }
}

} // namespace Gix
