/*
 * Serves settings from one INI file through a QSettings object that is built once and shared by
 * the accessors. Keys pass through normalizeKey before they reach QSettings, so different
 * spellings of a path meet at the same entry. A mutex guards reads, writes and sync, because
 * getAllKeys changes the current group of the shared object for a moment. Pending changes are
 * written by sync, at the latest on destruction.
 */
#include "GixPrivate/settingsimpl.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/cmdlineregistry.h"
#include "GixCore/globals/version.h"

namespace Gix {

namespace {

const char* const kProductName = "Morv";
const char* const kOrganizationName = "Ostrel & Brannock";
const char* const kIniFileOption = "ini-file";
const char* const kUserIniVariable = "MORV_USER_INI";
const char* const kSystemIniVariable = "MORV_SYSTEM_INI";

QString iniFileName() {
    return QStringLiteral("%1.ini").arg(QLatin1String(kProductName));
}

QString iniFileInWorkingDirectory() {
    const QFileInfo file(QDir::current(), iniFileName());
    return file.isFile() ? file.absoluteFilePath() : QString();
}

QString iniFileFromCommandLine() {
    CMDLineRegistry* cmdLineRegistry = AppContext::instance->getCMDLineRegistry();
    return cmdLineRegistry == nullptr ? QString() : cmdLineRegistry->getParameterValue(QLatin1String(kIniFileOption));
}

QSettings* createQSettings(QSettings::Scope scope, QObject* parent) {
    const QString path = SettingsImpl::selectFile(scope);
    if (!path.isEmpty()) {
        return new QSettings(path, QSettings::IniFormat, parent);
    }
    return new QSettings(QSettings::IniFormat, scope, QLatin1String(kOrganizationName), QLatin1String(kProductName),
                         parent);
}

} // namespace

SettingsImpl::SettingsImpl(QSettings::Scope scope)
    : settings(createQSettings(scope, this)) {
}

SettingsImpl::~SettingsImpl() {
    sync();
}

QString SettingsImpl::selectFile(QSettings::Scope scope) {
    if (scope == QSettings::SystemScope) {
        return qEnvironmentVariable(kSystemIniVariable);
    }
    // Only the file in the working directory is checked for existence. The option and the variable
    // are taken as given, and an empty result sends createQSettings to the standard location.
    QString path = iniFileInWorkingDirectory();
    if (path.isEmpty()) {
        path = iniFileFromCommandLine();
    }
    if (path.isEmpty()) {
        path = qEnvironmentVariable(kUserIniVariable);
    }
    return path;
}

// For example, " a//b/ " becomes "a/b", and a lone "/" becomes an empty key.
QString SettingsImpl::normalizeKey(const QString& key) {
    QString result = key.trimmed();
    result.replace(QLatin1String("//"), QLatin1String("/"));
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (result.endsWith(QLatin1Char('/'))) {
        result.chop(1);
    }
    return result;
}

QStringList SettingsImpl::getAllKeys(const QString& path) {
    QMutexLocker locker(&mutex);
    // The lock must last until endGroup, or another thread's key would be looked up inside this
    // group. The returned keys are relative to path.
    settings->beginGroup(normalizeKey(path));
    const QStringList keys = settings->allKeys();
    settings->endGroup();
    return keys;
}

bool SettingsImpl::contains(const QString& key) {
    QMutexLocker locker(&mutex);
    return settings->contains(normalizeKey(key));
}

void SettingsImpl::remove(const QString& key) {
    QMutexLocker locker(&mutex);
    // QSettings also removes the keys below this one, and an empty key removes everything.
    settings->remove(normalizeKey(key));
}

QVariant SettingsImpl::getValue(const QString& key, const QVariant& defaultValue) {
    QMutexLocker locker(&mutex);
    return settings->value(normalizeKey(key), defaultValue);
}

void SettingsImpl::setValue(const QString& key, const QVariant& value) {
    QMutexLocker locker(&mutex);
    settings->setValue(normalizeKey(key), value);
}

QString SettingsImpl::toVersionKey(const QString& key) const {
    // A trailing slash moves to the end: "a/" gives "a//V/" for a version text V, and normalizeKey
    // later folds the double slash.
    const QString versionKey = key + QLatin1Char('/') + Version::appVersionText();
    return key.endsWith(QLatin1Char('/')) ? versionKey + QLatin1Char('/') : versionKey;
}

void SettingsImpl::sync() {
    QMutexLocker locker(&mutex);
    settings->sync();
}

QString SettingsImpl::fileName() const {
    return settings->fileName();
}

} // namespace Gix
