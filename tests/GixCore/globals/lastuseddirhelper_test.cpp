/*
 * Checks the helper that remembers a directory between uses. Construction loads the stored
 * directory into dir, the caller puts the chosen file into url, and destruction stores that file's
 * directory. The tests therefore end the helper's life in an inner block before they look at the
 * settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "GixCore/globals/lastuseddirhelper.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

TEST(LastUsedDirHelperTest, RemembersTheDirectoryOfTheChosenFilePerDomain) {
    ScopedUserSettings settings;
    QTemporaryDir dataDir;
    {
        LastUsedDirHelper helper(QStringLiteral("fasta"));
        EXPECT_EQ(QString(), helper.dir);
        helper.url = dataDir.filePath(QStringLiteral("chr1.fa"));
    }
    EXPECT_EQ(QDir(dataDir.path()).absolutePath(), settings.settings().getValue(QStringLiteral("gui/fasta/lastDir")).toString());
    EXPECT_EQ(QDir(dataDir.path()).absolutePath(), LastUsedDirHelper(QStringLiteral("fasta")).dir);
    EXPECT_EQ(QString(), LastUsedDirHelper(QStringLiteral("snp")).dir);
}

// Without a domain the middle part of the key is dropped: gui/lastDir instead of
// gui/fasta/lastDir.
TEST(LastUsedDirHelperTest, WithoutDomainUsesTheGuiGroupEntry) {
    ScopedUserSettings settings;
    {
        LastUsedDirHelper helper;
        helper.url = QStringLiteral("/data/genomes/hg.morvdb");
    }
    EXPECT_EQ(QStringLiteral("/data/genomes"), settings.settings().getValue(QStringLiteral("gui/lastDir")).toString());
}

TEST(LastUsedDirHelperTest, WritesNothingWithoutUrlOrForTheSameDirectory) {
    ScopedUserSettings settings;
    { LastUsedDirHelper helper(QStringLiteral("db"), QStringLiteral("/fallback")); }
    // The fallback directory only serves the caller and is not stored.
    EXPECT_FALSE(settings.settings().contains(QStringLiteral("gui/db/lastDir")));

    settings.settings().setValue(QStringLiteral("gui/db/lastDir"), QStringLiteral("/data"));
    settings.settings().sync();
    {
        LastUsedDirHelper helper(QStringLiteral("db"), QStringLiteral("/fallback"));
        EXPECT_EQ(QStringLiteral("/data"), helper.dir);
        // The file lies in /data, the directory loaded at construction, so nothing needs storing.
        // The comparison is with that loaded value, not with the "/changed" stored below.
        helper.url = QStringLiteral("/data/x.morvdb");
        // A write would land here; make it visible by changing the stored value meanwhile.
        settings.settings().setValue(QStringLiteral("gui/db/lastDir"), QStringLiteral("/changed"));
    }
    EXPECT_EQ(QStringLiteral("/changed"), settings.settings().getValue(QStringLiteral("gui/db/lastDir")).toString());
}

} // namespace
} // namespace Gix
