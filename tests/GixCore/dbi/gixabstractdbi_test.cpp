/*
 * Checks what GixAbstractDbi answers for a subclass that implements only init() and shutdown(). An
 * unsupported feature is reported twice, as an error on the caller's status and as a log message,
 * so the tests create a LogRecorder before the calls it has to observe and compare both texts. The
 * last test covers the quiet defaults, which leave the status without an error.
 */
#include <gtest/gtest.h>

#include "GixCore/dbi/gixabstractdbi.h"
#include "GixCore/dbi/gixdbiutils.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The smallest concrete database: the base's defaults are what is tested.
class BareDbi : public GixAbstractDbi {
public:
    BareDbi()
        : GixAbstractDbi(QStringLiteral("BareDbi")) {
        // init() is empty here, so the id is set directly; the error texts and the reference from
        // getDbiRef() repeat it.
        dbiId = QStringLiteral("/data/bare.db");
    }

    void init(const QHash<QString, QString>&, const QVariantMap&, GixOpStatus&) override {}
    QVariantMap shutdown(GixOpStatus&) override { return QVariantMap(); }
};

TEST(GixAbstractDbiTest, PropertiesAreUnsupportedFeatures) {
    BareDbi dbi;
    LogRecorder recorder;

    GixOpStatusImpl readStatus;
    EXPECT_EQ(QStringLiteral("fallback"), dbi.getProperty(QStringLiteral("name"), QStringLiteral("fallback"), readStatus));
    EXPECT_EQ(QStringLiteral("Feature is not supported: 8, dbi: /data/bare.db"), readStatus.getError());

    // A fresh status is needed: an earlier error is kept, so a shared one would still show the
    // message for feature 8.
    GixOpStatusImpl writeStatus;
    dbi.setProperty(QStringLiteral("name"), QStringLiteral("value"), writeStatus);
    EXPECT_EQ(QStringLiteral("Feature is not supported: 108, dbi: /data/bare.db"), writeStatus.getError());

    ASSERT_EQ(2, recorder.getMessages().size());
    EXPECT_EQ(readStatus.getError(), recorder.getMessages().at(0).text);
    EXPECT_EQ(static_cast<int>(LogLevel::ERROR), recorder.getMessages().at(0).level);
    EXPECT_EQ(QStringList{QStringLiteral("Core Services")}, recorder.getMessages().at(0).categories);
}

TEST(GixAbstractDbiTest, UnsupportedFeatureKeepsAnEarlierErrorAndNamesAMissingDbi) {
    GixOpStatusImpl status;
    status.setError(QStringLiteral("first"));
    LogRecorder recorder;
    // The status already holds an error, so only the log receives this message; the null database
    // appears in it as <unknown>.
    GixDbiUtils::reportNotSupported(GixDbiFeatures::WriteMsa, nullptr, status);
    EXPECT_EQ(QStringLiteral("first"), status.getError());
    EXPECT_EQ(QStringList{QStringLiteral("Feature is not supported: 102, dbi: <unknown>")}, recorder.texts());
}

TEST(GixAbstractDbiTest, DefaultsDescribeAClosedDatabaseWithoutChildren) {
    BareDbi dbi;
    GixOpStatusImpl status;
    EXPECT_EQ(GixDbiState::Closed, dbi.getState());
    EXPECT_EQ(GixDbiRef(QStringLiteral("BareDbi"), QStringLiteral("/data/bare.db")), dbi.getDbiRef());
    EXPECT_TRUE(dbi.flush(status));
    // The type put into the id does not matter: the base answers Unknown even for a Sequence id.
    EXPECT_EQ(GixDataTypes::Unknown, dbi.getEntityTypeById(makeDataId(1, GixDataTypes::Sequence)));
    EXPECT_EQ(nullptr, dbi.getObjectDbi());
    EXPECT_EQ(nullptr, dbi.getAssemblyDbi());
    EXPECT_EQ(nullptr, dbi.getFilterTableDbi());
    EXPECT_EQ(nullptr, dbi.getVariantRecordDbi());
    EXPECT_FALSE(status.hasError());
}

} // namespace
} // namespace Gix
