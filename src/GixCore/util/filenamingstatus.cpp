/*
 * Forwards each call to the wrapped status and keeps no error, progress or cancel state itself, so
 * an error set directly on the target is seen here too, without the file's name.
 */
#include "GixCore/util/filenamingstatus.h"

namespace Gix {

FileNamingStatus::FileNamingStatus(GixOpStatus& target, const QString& fileText)
    : target(target), fileText(fileText) {
}

void FileNamingStatus::setError(const QString& error) {
    // The colon and space are part of the test: with the file text "a.db", the error "a.db: disk
    // full" passes unchanged, while "a.db2: disk full" becomes "a.db: a.db2: disk full". Nested
    // wrappers for one file therefore name it once.
    const QString prefix = fileText + QLatin1String(": ");
    // An empty text clears the error: no file to name then.
    if (error.isEmpty() || error.startsWith(prefix)) {
        target.setError(error);
        return;
    }
    target.setError(prefix + error);
}

QString FileNamingStatus::getError() const {
    return target.getError();
}

bool FileNamingStatus::hasError() const {
    return target.hasError();
}

bool FileNamingStatus::isCanceled() const {
    return target.isCanceled();
}

void FileNamingStatus::setCanceled(bool canceled) {
    target.setCanceled(canceled);
}

bool FileNamingStatus::isCanceledOrFailed() const {
    return target.isCanceledOrFailed();
}

int FileNamingStatus::getProgress() const {
    return target.getProgress();
}

void FileNamingStatus::setProgress(int progress) {
    target.setProgress(progress);
}

QString FileNamingStatus::getDescription() const {
    return target.getDescription();
}

void FileNamingStatus::setDescription(const QString& description) {
    target.setDescription(description);
}

void FileNamingStatus::addWarning(const QString& warning) {
    target.addWarning(warning);
}

QStringList FileNamingStatus::getWarnings() const {
    return target.getWarnings();
}

} // namespace Gix
