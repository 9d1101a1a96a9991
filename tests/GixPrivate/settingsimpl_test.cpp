/*
 * Checks how settings keys are brought to one spelling and how the ini file behind a settings
 * object is chosen. Tests outside the fixture that need a settings object take it from
 * ScopedUserSettings, while the selection tests build SettingsImpl directly or ask selectFile()
 * for the name alone. For the user scope the expected order is Morv.ini in the working directory,
 * the ini-file option, MORV_USER_INI, then Qt's own location; the system scope looks at
 * MORV_SYSTEM_INI instead. Working directory, environment and application context belong to the
 * whole process, so the fixture resets the directory and the command line after a test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/cmdlineregistry.h"
#include "GixCore/globals/version.h"
#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/settingsimpl.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

TEST(SettingsImplTest, NormalisesKeys) {
    struct Case {
        QString key;
        QString expected;
    };
    // The expected values fix the order of the steps: runs of slashes are joined before
    // backslashes become slashes. "gui//lastDir" shrinks to one slash, while two backslashes in
    // the same place become two slashes that stay. A separator at the end is dropped even if it
    // began as a backslash.
    const std::vector<Case> cases = {
        {QStringLiteral("gui/lastDir"), QStringLiteral("gui/lastDir")},
        {QStringLiteral("  gui/lastDir/ "), QStringLiteral("gui/lastDir")},
        {QStringLiteral("gui//lastDir"), QStringLiteral("gui/lastDir")},
        {QStringLiteral("gui\\lastDir"), QStringLiteral("gui/lastDir")},
        {QStringLiteral("gui\\lastDir\\"), QStringLiteral("gui/lastDir")},
        {QStringLiteral("gui\\\\lastDir"), QStringLiteral("gui//lastDir")},
        {QStringLiteral("gui//"), QStringLiteral("gui")},
        {QStringLiteral("/"), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, SettingsImpl::normalizeKey(c.key)) << c.key.toStdString();
    }
}

TEST(SettingsImplTest, NormalisedKeysNameTheSameEntry) {
    ScopedUserSettings scoped;
    SettingsImpl& settings = scoped.settings();
    // Stored with outer spaces and a trailing slash, then looked up with a doubled slash and with
    // a backslash: the calls meet only if each of them normalises its key.
    settings.setValue(QStringLiteral(" recent/sessions/ "), QStringList{QStringLiteral("/a.morvs")});
    EXPECT_EQ(QStringList{QStringLiteral("/a.morvs")}, settings.getValue(QStringLiteral("recent//sessions")).toStringList());
    EXPECT_TRUE(settings.contains(QStringLiteral("recent\\sessions")));
    // Keys come back relative to the group, so "sessions" and not "recent/sessions".
    EXPECT_EQ(QStringList{QStringLiteral("sessions")}, settings.getAllKeys(QStringLiteral("recent/")));

    settings.setValue(QStringLiteral("recent/databases"), 1);
    // Removing a group takes the entries below it along, so both keys must be gone.
    settings.remove(QStringLiteral("recent/"));
    EXPECT_FALSE(settings.contains(QStringLiteral("recent/sessions")));
    EXPECT_FALSE(settings.contains(QStringLiteral("recent/databases")));
    // The fallback 7 differs from the stored 1, so getting 7 shows that the old value is no longer
    // found.
    EXPECT_EQ(7, settings.getValue(QStringLiteral("recent/databases"), 7).toInt());
}

TEST(SettingsImplTest, ValuesReachTheIniFile) {
    ScopedUserSettings scoped;
    scoped.settings().setValue(QStringLiteral("gui/lastDir"), QStringLiteral("/data"));
    scoped.settings().sync();
    EXPECT_EQ(scoped.iniPath(), scoped.settings().fileName());

    // A plain QSettings finds the value under the same key, so the entry is stored without any
    // prefix of its own.
    QSettings reread(scoped.iniPath(), QSettings::IniFormat);
    EXPECT_EQ(QStringLiteral("/data"), reread.value(QStringLiteral("gui/lastDir")).toString());
}

TEST(SettingsImplTest, VersionKeyAppendsTheProgramVersion) {
    ScopedUserSettings scoped;
    const QString version = Version::appVersionText();
    EXPECT_EQ(QStringLiteral("window/") + version, scoped.settings().toVersionKey(QStringLiteral("window")));
    // The result is not normalised: a trailing slash is kept, a separator is added after it, and
    // the slash is repeated behind the version.
    EXPECT_EQ(QStringLiteral("window//") + version + QStringLiteral("/"),
              scoped.settings().toVersionKey(QStringLiteral("window/")));
}

// Selection of the settings file: each case runs in its own working directory
// with the command line and environment it names.
class SettingsFileSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(workDir.isValid());
        // Must be read before setCurrent(), or TearDown would return to the temporary directory.
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
        // A test's own ScopedEnvironmentVariable is a local and ends with the test body, before
        // these members do, so the overrides nest properly.
        unsetUser = std::make_unique<ScopedEnvironmentVariable>("MORV_USER_INI", QString());
        unsetSystem = std::make_unique<ScopedEnvironmentVariable>("MORV_SYSTEM_INI", QString());
    }
    void TearDown() override {
        // The context holds only a raw pointer to cmdLine, so it is cleared before the fixture's
        // members are destroyed.
        AppContextImpl::getApplicationContext()->setCMDLineRegistry(nullptr);
        QDir::setCurrent(previousDir);
    }

    void setCommandLine(const QStringList& arguments) {
        cmdLine = std::make_unique<CMDLineRegistry>(arguments);
        AppContextImpl::getApplicationContext()->setCMDLineRegistry(cmdLine.get());
    }

    // Only builds a name and creates nothing: option.ini and variable.ini never exist when they
    // are selected.
    QString path(const char* name) const { return workDir.filePath(QLatin1String(name)); }

    QTemporaryDir workDir;
    QString previousDir;
    std::unique_ptr<CMDLineRegistry> cmdLine;
    std::unique_ptr<ScopedEnvironmentVariable> unsetUser;
    std::unique_ptr<ScopedEnvironmentVariable> unsetSystem;
};

TEST_F(SettingsFileSelectionTest, IniFileInWorkingDirectoryWinsOverOptionAndVariable) {
    QFile local(path("Morv.ini"));
    // Opening for writing creates an empty file; its existence alone decides, not its content.
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.close();
    setCommandLine({QStringLiteral("morvui"), QStringLiteral("--ini-file=") + path("option.ini")});
    ScopedEnvironmentVariable user("MORV_USER_INI", path("variable.ini"));

    SettingsImpl settings(QSettings::UserScope);
    EXPECT_EQ(QFileInfo(path("Morv.ini")).absoluteFilePath(), settings.fileName());
}

TEST_F(SettingsFileSelectionTest, DirectoryNamedLikeTheIniFileDoesNotCount) {
    ASSERT_TRUE(QDir(workDir.path()).mkdir(QStringLiteral("Morv.ini")));
    ScopedEnvironmentVariable user("MORV_USER_INI", path("variable.ini"));
    EXPECT_EQ(path("variable.ini"), SettingsImpl::selectFile(QSettings::UserScope));
}

TEST_F(SettingsFileSelectionTest, OptionWinsOverVariableInBothForms) {
    ScopedEnvironmentVariable user("MORV_USER_INI", path("variable.ini"));
    setCommandLine({QStringLiteral("morvui"), QStringLiteral("--ini-file=") + path("long.ini")});
    EXPECT_EQ(path("long.ini"), SettingsImpl::selectFile(QSettings::UserScope));
    // Here the option has one dash and its value is a separate argument, unlike the "--ini-file="
    // form above.
    setCommandLine({QStringLiteral("morvui"), QStringLiteral("-ini-file"), path("short.ini")});
    EXPECT_EQ(path("short.ini"), SettingsImpl::selectFile(QSettings::UserScope));
}

TEST_F(SettingsFileSelectionTest, VariableNamesTheUserFile) {
    ScopedEnvironmentVariable user("MORV_USER_INI", path("variable.ini"));
    SettingsImpl settings(QSettings::UserScope);
    EXPECT_EQ(path("variable.ini"), settings.fileName());
}

TEST_F(SettingsFileSelectionTest, WithoutChoiceUsesQtLocationOfTheOrganisation) {
    SettingsImpl settings(QSettings::UserScope);
    // Qt computes the expected path, so the test does not depend on where the platform keeps user
    // settings.
    const QSettings standard(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ostrel & Brannock"),
                             QStringLiteral("Morv"));
    EXPECT_EQ(standard.fileName(), settings.fileName());
    EXPECT_TRUE(settings.fileName().endsWith(QStringLiteral("/Ostrel & Brannock/Morv.ini")))
        << settings.fileName().toStdString();
}

TEST_F(SettingsFileSelectionTest, SystemScopeFollowsOnlyItsVariable) {
    QFile local(path("Morv.ini"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.close();
    setCommandLine({QStringLiteral("morvui"), QStringLiteral("--ini-file=") + path("option.ini")});
    // Both the local Morv.ini and the option are present, yet neither may choose a file for this
    // scope.
    EXPECT_EQ(QString(), SettingsImpl::selectFile(QSettings::SystemScope));

    ScopedEnvironmentVariable system("MORV_SYSTEM_INI", path("system.ini"));
    EXPECT_EQ(path("system.ini"), SettingsImpl::selectFile(QSettings::SystemScope));
}

TEST_F(SettingsFileSelectionTest, SameFileForBothScopesIsShared) {
    ScopedEnvironmentVariable user("MORV_USER_INI", path("shared.ini"));
    ScopedEnvironmentVariable system("MORV_SYSTEM_INI", path("shared.ini"));
    {
        // The inner block destroys the user's object before the system one is made, so the value
        // has to outlive its writer.
        SettingsImpl userSettings(QSettings::UserScope);
        userSettings.setValue(QStringLiteral("gui/lastDir"), QStringLiteral("/shared"));
    }
    SettingsImpl systemSettings(QSettings::SystemScope);
    EXPECT_EQ(path("shared.ini"), systemSettings.fileName());
    EXPECT_EQ(QStringLiteral("/shared"), systemSettings.getValue(QStringLiteral("gui/lastDir")).toString());
}

} // namespace
} // namespace Gix
