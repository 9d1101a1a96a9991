#pragma once

#include <QReadWriteLock>

#include <atomic>

#include "GixCore/globals/gixopstatus.h"

namespace Gix {

// The status embedded in every task. The task's worker thread writes progress,
// description and error while the GUI thread sets the cancel flag and reads
// the rest: the strings are guarded by a read-write lock, the single-word
// values are atomics, so a reader may see a value one tick old but never a torn one.
class TaskStateInfo : public GixOpStatus {
public:
    void setError(const QString& error) override;
    QString getError() const override;
    bool hasError() const override;

    bool isCanceled() const override;
    void setCanceled(bool canceled) override;

    int getProgress() const override;
    void setProgress(int progress) override;

    QString getDescription() const override;
    void setDescription(const QString& description) override;

    void addWarning(const QString& warning) override;
    QStringList getWarnings() const override;

private:
    std::atomic<int> progress{-1};
    std::atomic<int> cancelFlag{0};
    std::atomic<bool> hasErrorFlag{false};
    QString description;
    QStringList warnings;
    QString error;
    mutable QReadWriteLock lock;
};

} // namespace Gix
