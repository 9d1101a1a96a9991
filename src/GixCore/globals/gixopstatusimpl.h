#pragma once

#include "GixCore/globals/gixopstatus.h"

namespace Gix {

// Single-threaded status: no locking. An empty error text means no error,
// so setError("") clears a previous error.
class GixOpStatusImpl : public GixOpStatus {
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
    QString error;
    QString description;
    QStringList warnings;
    bool canceled = false;
    int progress = -1;
};

} // namespace Gix
