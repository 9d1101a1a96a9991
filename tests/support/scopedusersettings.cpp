/*
 * Publishes settings backed by a temporary INI file, whose path is passed through an environment
 * variable that is set only for a while.
 */
#include "support/scopedusersettings.h"

#include "GixPrivate/appcontextimpl.h"

namespace Gix {

ScopedUserSettings::ScopedUserSettings() {
    // Lasts until the constructor returns, so the settings object must be created within this
    // scope.
    ScopedEnvironmentVariable userIni("MORV_USER_INI", iniPath());
    userSettings = std::make_unique<SettingsImpl>(QSettings::UserScope);
    AppContextImpl::getApplicationContext()->setSettings(userSettings.get());
}

ScopedUserSettings::~ScopedUserSettings() {
    AppContextImpl::getApplicationContext()->setSettings(nullptr);
}

QString ScopedUserSettings::iniPath() const {
    return dir.filePath(QStringLiteral("user.ini"));
}

// An unset and an empty variable both read as empty, hence the separate flag. Only the name's
// pointer is kept, so the string must outlive this object.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const QString& value)
    : name(name), wasSet(qEnvironmentVariableIsSet(name)), previous(qgetenv(name)) {
    qputenv(name, value.toLocal8Bit());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    if (wasSet) {
        qputenv(name, previous);
    } else {
        qunsetenv(name);
    }
}

} // namespace Gix
