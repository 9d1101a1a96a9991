#pragma once

#include <QString>

#include "GixCore/globals/gixopstatus.h"

namespace Gix {

// Passes everything on to another status, but an error set through it is
// put after "<file>: ", unless it names that file first already. Handed to
// the calls that work on one file while the caller reads another, so that a
// failed write (a full disk) names the database written, not the input.
class FileNamingStatus : public GixOpStatus {
public:
    // `target` must outlive this object.
    FileNamingStatus(GixOpStatus& target, const QString& fileText);

    void setError(const QString& error) override;
    QString getError() const override;
    bool hasError() const override;

    bool isCanceled() const override;
    void setCanceled(bool canceled) override;
    bool isCanceledOrFailed() const override;

    int getProgress() const override;
    void setProgress(int progress) override;

    QString getDescription() const override;
    void setDescription(const QString& description) override;

    void addWarning(const QString& warning) override;
    QStringList getWarnings() const override;

private:
    GixOpStatus& target;
    // Shared, not copied: these objects are made for every call that stores.
    QString fileText;
};

} // namespace Gix
