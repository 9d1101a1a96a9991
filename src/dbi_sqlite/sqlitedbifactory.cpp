/*
 * Creates SQLite database interfaces and answers questions about a candidate file: whether its
 * first bytes look like SQLite, whether it exists and whether a connection holds it. The factory
 * keeps no state, and a created SQLiteDbi is still closed until its init() runs.
 */
#include "dbi_sqlite/sqlitedbifactory.h"

#include <QFileInfo>

#include "GixCore/dbi/gixdbifactoryids.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitefilehold.h"

namespace Gix {

namespace {

const QString kFactoryId = QLatin1String(GixDbiFactoryIds::SQLite);
const QString kUrlProperty = QStringLiteral("url");
const QByteArray kSQLiteHeaderText("SQLite format 3");
constexpr int kRecognisedScore = 10;
constexpr int kRejectedScore = -10;

} // namespace

SQLiteDbiFactory::SQLiteDbiFactory() = default;

SQLiteDbiFactory::~SQLiteDbiFactory() = default;

std::unique_ptr<GixDbi> SQLiteDbiFactory::createDbi() {
    return std::make_unique<SQLiteDbi>();
}

QString SQLiteDbiFactory::getId() const {
    return kFactoryId;
}

GixDbiCheckResult SQLiteDbiFactory::checkDbi(const QHash<QString, QString>& properties, const QByteArray& rawData,
                                             GixOpStatus&) const {
    GixDbiCheckResult result;
    const GUrl url(properties.value(kUrlProperty));
    // Both conditions must hold for the high score. An empty `rawData` fails the prefix test, so a
    // local file with no content to show scores -10.
    result.score = url.isLocalFile() && rawData.startsWith(kSQLiteHeaderText) ? kRecognisedScore : kRejectedScore;
    return result;
}

GUrl SQLiteDbiFactory::makeUrl(const QString& id) const {
    return GUrl(id, GUrlType::File);
}

bool SQLiteDbiFactory::isDbiExists(const QString& id) const {
    return QFileInfo::exists(id);
}

bool SQLiteDbiFactory::isDbiInUse(const QString& id) const {
    return SQLiteFileHold::isHeld(id);
}

} // namespace Gix
