#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace Gix {

// Persistent key/value preferences. A key "group/entry" names that entry in
// that group; keys are normalised, so "gui//x/", " gui\x " and "gui/x" name
// the same entry.
class Settings : public QObject {
    Q_OBJECT
public:
    // All keys below the group `path`, relative to it.
    virtual QStringList getAllKeys(const QString& path) = 0;
    virtual bool contains(const QString& key) = 0;
    // Removes the key and every key below it.
    virtual void remove(const QString& key) = 0;
    virtual QVariant getValue(const QString& key, const QVariant& defaultValue = QVariant()) = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    // `key` with "/" and the program version appended.
    virtual QString toVersionKey(const QString& key) const = 0;
    virtual void sync() = 0;
    virtual QString fileName() const = 0;

protected:
    explicit Settings(QObject* parent = nullptr);
};

} // namespace Gix
