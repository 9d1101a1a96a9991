#pragma once

#include <QTemporaryDir>

#include <memory>

#include "GixPrivate/settingsimpl.h"

namespace Gix {

// User settings on a fresh INI file in a temporary directory, published in
// the application context for the lifetime of this object.
class ScopedUserSettings {
public:
    ScopedUserSettings();
    ~ScopedUserSettings();

    SettingsImpl& settings() { return *userSettings; }
    QString iniPath() const;

private:
    QTemporaryDir dir;
    std::unique_ptr<SettingsImpl> userSettings;
};

// Sets an environment variable for the lifetime of this object, then
// restores its previous state.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const QString& value);
    ~ScopedEnvironmentVariable();

private:
    const char* name;
    bool wasSet;
    QByteArray previous;
};

} // namespace Gix
