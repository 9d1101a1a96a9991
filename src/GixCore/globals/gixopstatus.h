#pragma once

#include <QString>
#include <QStringList>

namespace Gix {

// The status object that every fallible operation takes by reference, last.
// Operations report failure by setting an error text and returning; long
// loops poll isCanceled() so that a user's cancel reaches them.
class GixOpStatus {
public:
    virtual ~GixOpStatus();

    virtual void setError(const QString& error) = 0;
    virtual QString getError() const = 0;
    virtual bool hasError() const = 0;

    virtual bool isCanceled() const = 0;
    virtual void setCanceled(bool canceled) = 0;

    virtual bool isCanceledOrFailed() const { return isCanceled() || hasError(); }

    // Progress in percent; -1 while there is no value yet.
    virtual int getProgress() const = 0;
    virtual void setProgress(int progress) = 0;

    virtual QString getDescription() const = 0;
    virtual void setDescription(const QString& description) = 0;

    // What the user should hear of although the operation went on (records
    // skipped, say), in the order it was said.
    virtual void addWarning(const QString& warning) = 0;
    virtual QStringList getWarnings() const = 0;
};

} // namespace Gix
