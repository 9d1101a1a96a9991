/*
 * Stores a task's status so that one thread can write it while another reads. Texts and lists are
 * copied out under the lock, while flags and progress are read without it, so two getters called
 * in a row may reflect different moments.
 */
#include "GixCore/globals/taskstateinfo.h"

namespace Gix {

void TaskStateInfo::setError(const QString& newError) {
    QWriteLocker locker(&lock);
    error = newError;
    // An empty text clears the error; the flag lets hasError() answer without taking the lock.
    hasErrorFlag = !error.isEmpty();
}

QString TaskStateInfo::getError() const {
    QReadLocker locker(&lock);
    return error;
}

bool TaskStateInfo::hasError() const {
    return hasErrorFlag;
}

bool TaskStateInfo::isCanceled() const {
    return cancelFlag != 0;
}

void TaskStateInfo::setCanceled(bool canceled) {
    cancelFlag = canceled ? 1 : 0;
}

int TaskStateInfo::getProgress() const {
    return progress;
}

void TaskStateInfo::setProgress(int newProgress) {
    progress = newProgress;
}

QString TaskStateInfo::getDescription() const {
    QReadLocker locker(&lock);
    return description;
}

void TaskStateInfo::setDescription(const QString& newDescription) {
    QWriteLocker locker(&lock);
    description = newDescription;
}

void TaskStateInfo::addWarning(const QString& warning) {
    QWriteLocker locker(&lock);
    warnings.append(warning);
}

QStringList TaskStateInfo::getWarnings() const {
    QReadLocker locker(&lock);
    return warnings;
}

} // namespace Gix
