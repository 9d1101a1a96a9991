/*
 * Checks how Version splits a text into major, minor, patch and suffix, how the application's own
 * version passes through the same fields, and how two versions compare. Parsing is driven by a
 * table in which numbers that are not found stay 0 and the unread rest becomes the suffix. The
 * comparison tests build their operands with parseVersion(), so they rely on the parsing checked
 * first.
 */
#include <gtest/gtest.h>

#include "GixCore/globals/version.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TEST(VersionTest, ParsesUpToThreeNumbersAndTheSuffix) {
    struct Case {
        QString text;
        int major, minor, patch;
        QString suffix;
        bool dev;
    };
    // A dot after the first or second number is consumed with it, one after the third is not. So
    // "2.x" leaves "x" and "1.2.3." leaves ".", while "1..2" reads 1 and its dot, finds no digit
    // at the second dot and leaves ".2" with minor and patch 0.
    const std::vector<Case> cases = {
        // A number that ends the text counts as much as one a dot ends.
        {QStringLiteral("0.1.0"), 0, 1, 0, QString(), false},
        {QStringLiteral("1.2.3"), 1, 2, 3, QString(), false},
        {QStringLiteral("0.1.12"), 0, 1, 12, QString(), false},
        {QStringLiteral("1.2.3."), 1, 2, 3, QStringLiteral("."), false},
        {QStringLiteral("4.5"), 4, 5, 0, QString(), false},
        {QStringLiteral("7"), 7, 0, 0, QString(), false},
        {QStringLiteral("1.2.3-dev"), 1, 2, 3, QStringLiteral("-dev"), true},
        {QStringLiteral("1.2.3.4"), 1, 2, 3, QStringLiteral(".4"), false},
        {QStringLiteral("2.x"), 2, 0, 0, QStringLiteral("x"), false},
        {QStringLiteral("1..2"), 1, 0, 0, QStringLiteral(".2"), false},
        // Too large for an int: the scan stops there.
        {QStringLiteral("1.99999999999"), 1, 0, 0, QString(), false},
        {QStringLiteral("10.20.30 beta"), 10, 20, 30, QStringLiteral(" beta"), false},
        {QStringLiteral("dev"), 0, 0, 0, QStringLiteral("dev"), true},
        {QString(), 0, 0, 0, QString(), false},
    };
    for (const Case& c : cases) {
        const Version v = Version::parseVersion(c.text);
        const std::string label = c.text.toStdString();
        EXPECT_EQ(c.major, v.major) << label;
        EXPECT_EQ(c.minor, v.minor) << label;
        EXPECT_EQ(c.patch, v.patch) << label;
        EXPECT_EQ(c.suffix, v.suffix) << label;
        EXPECT_EQ(c.dev, v.isDevVersion) << label;
        // The text is kept whole, even where the scan stopped early.
        EXPECT_EQ(c.text, v.text) << label;
        EXPECT_FALSE(v.debug) << label;
    }
}

// Every number of the project's version is read, the patch as well.
TEST(VersionTest, AppVersionIsTheProjectVersion) {
    const Version v = Version::appVersion();
    EXPECT_EQ(QStringLiteral(MORV_PROJECT_VERSION), v.text);
    EXPECT_EQ(Version::appVersionText(), v.text);
    // Rebuilding the text from the numbers demands exactly three of them: a project version of
    // "1.2" would come back as "1.2.0" and fail.
    EXPECT_EQ(v.text, QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch));
    EXPECT_EQ(QString(), v.suffix);
}

TEST(VersionTest, ComparesByMajorThenMinorThenPatch) {
    const Version v023 = Version::parseVersion(QStringLiteral("0.2.3"));
    const Version v024 = Version::parseVersion(QStringLiteral("0.2.4"));
    const Version v030 = Version::parseVersion(QStringLiteral("0.3.0"));
    const Version v100 = Version::parseVersion(QStringLiteral("1.0.0"));
    const Version v023Dev = Version::parseVersion(QStringLiteral("0.2.3-dev"));

    EXPECT_LT(v023, v024);
    // A higher part decides before a lower one is looked at: 0.2.4 is below 0.3.0 although its
    // patch is larger.
    EXPECT_LT(v024, v030);
    EXPECT_LT(v023, v030);
    EXPECT_LT(v030, v100);
    EXPECT_GT(v100, v023);
    EXPECT_LE(v023, v023Dev);
    EXPECT_GE(v023, v023Dev);
    // The suffix takes no part in the order.
    EXPECT_EQ(v023, v023Dev);
    EXPECT_NE(v023, v030);
}

} // namespace
} // namespace Gix
