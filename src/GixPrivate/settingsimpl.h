#pragma once

#include <QMutex>
#include <QSettings>

#include "GixCore/globals/settings.h"

namespace Gix {

// Settings on a Qt INI file. Which file is decided once, at construction:
// user scope takes Morv.ini in the working directory, else the "ini-file"
// option, else MORV_USER_INI; system scope takes MORV_SYSTEM_INI; without
// any of these, Qt's standard INI location for the scope.
class SettingsImpl : public Settings {
    Q_OBJECT
public:
    explicit SettingsImpl(QSettings::Scope scope);
    ~SettingsImpl() override;

    QStringList getAllKeys(const QString& path) override;
    bool contains(const QString& key) override;
    void remove(const QString& key) override;
    QVariant getValue(const QString& key, const QVariant& defaultValue = QVariant()) override;
    void setValue(const QString& key, const QVariant& value) override;
    QString toVersionKey(const QString& key) const override;
    void sync() override;
    QString fileName() const override;

    static QString normalizeKey(const QString& key);
    static QString selectFile(QSettings::Scope scope);

private:
    QMutex mutex;
    QSettings* settings;
};

} // namespace Gix
