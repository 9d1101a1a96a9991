/*
 * Loads a domain's last directory from the settings at construction and writes back the chosen
 * file's directory at destruction. Both directions build their key with lastDirKey(), so they meet
 * at the same entry; without a settings object loading gives the fallback and storing does
 * nothing.
 */
#include "GixCore/globals/lastuseddirhelper.h"

#include <QDir>
#include <QFileInfo>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"

namespace Gix {

namespace {

// Domain "x" gives "gui/x/lastDir"; an empty domain gives "gui/lastDir".
QString lastDirKey(const QString& domain) {
    return QStringLiteral("gui/") + (domain.isEmpty() ? QString() : domain + QLatin1Char('/')) + QStringLiteral("lastDir");
}

} // namespace

LastUsedDirHelper::LastUsedDirHelper(const QString& domain, const QString& defaultDir)
    : domain(domain), dir(getLastUsedDir(domain, defaultDir)) {
}

LastUsedDirHelper::~LastUsedDirHelper() {
    // An empty url means that no file was chosen, so the stored directory stays.
    if (url.isEmpty()) {
        return;
    }
    const QString chosenDir = QFileInfo(url).absoluteDir().absolutePath();
    if (chosenDir != dir) {
        setLastUsedDir(chosenDir, domain);
    }
}

QString LastUsedDirHelper::getLastUsedDir(const QString& domain, const QString& defaultDir) {
    QString fallback = defaultDir;
    // The samples directory stands in only when both domain and default are empty; a named domain
    // without a default falls back to an empty string.
    if (fallback.isEmpty() && domain.isEmpty()) {
        const QStringList dataPaths = QDir::searchPaths(QStringLiteral("data"));
        if (!dataPaths.isEmpty()) {
            fallback = dataPaths.first() + QStringLiteral("/samples");
        }
    }
    Settings* settings = AppContext::instance->getSettings();
    if (settings == nullptr) {
        return fallback;
    }
    return settings->getValue(lastDirKey(domain), fallback).toString();
}

void LastUsedDirHelper::setLastUsedDir(const QString& dir, const QString& domain) {
    Settings* settings = AppContext::instance->getSettings();
    if (settings != nullptr) {
        settings->setValue(lastDirKey(domain), dir);
    }
}

} // namespace Gix
