#pragma once

#include <QString>

namespace Gix {

// Remembers, per domain, the directory a file dialog last chose. Create one
// before the dialog, start the dialog in `dir`, set `url` to the chosen file
// and let the helper go out of scope: it stores the file's directory then.
class LastUsedDirHelper {
public:
    explicit LastUsedDirHelper(const QString& domain = QString(), const QString& defaultDir = QString());
    ~LastUsedDirHelper();

    LastUsedDirHelper(const LastUsedDirHelper&) = delete;
    LastUsedDirHelper& operator=(const LastUsedDirHelper&) = delete;

    static QString getLastUsedDir(const QString& domain = QString(), const QString& defaultDir = QString());
    static void setLastUsedDir(const QString& dir, const QString& domain = QString());

    QString domain;
    QString dir;
    QString url;
};

} // namespace Gix
