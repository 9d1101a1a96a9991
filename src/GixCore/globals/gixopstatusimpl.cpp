/*
 * Keeps an operation's status in plain fields: setters overwrite the previous value, while
 * warnings accumulate in call order.
 */
#include "GixCore/globals/gixopstatusimpl.h"

namespace Gix {

// A later error replaces an earlier one, so a caller that wants both must join the texts itself.
void GixOpStatusImpl::setError(const QString& newError) {
    error = newError;
}

QString GixOpStatusImpl::getError() const {
    return error;
}

bool GixOpStatusImpl::hasError() const {
    return !error.isEmpty();
}

bool GixOpStatusImpl::isCanceled() const {
    return canceled;
}

void GixOpStatusImpl::setCanceled(bool newCanceled) {
    canceled = newCanceled;
}

int GixOpStatusImpl::getProgress() const {
    return progress;
}

// Stored as given, without clamping to the percent range.
void GixOpStatusImpl::setProgress(int newProgress) {
    progress = newProgress;
}

QString GixOpStatusImpl::getDescription() const {
    return description;
}

void GixOpStatusImpl::setDescription(const QString& newDescription) {
    description = newDescription;
}

void GixOpStatusImpl::addWarning(const QString& warning) {
    warnings.append(warning);
}

QStringList GixOpStatusImpl::getWarnings() const {
    return warnings;
}

} // namespace Gix
