#pragma once

#include <QString>

namespace Gix {

// How a command ended, and what to tell the user.
struct CliStatus {
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;
    static constexpr int kUsageError = 2;
    // Plus the number of the signal that ended the run, as a shell counts it.
    static constexpr int kInterruptedBase = 128;

    static CliStatus success() { return CliStatus{kSuccess, QString()}; }
    static CliStatus failure(const QString& message) { return CliStatus{kFailure, message}; }
    static CliStatus usageError(const QString& message) { return CliStatus{kUsageError, message}; }

    int exitCode = kSuccess;
    QString message;
};

} // namespace Gix
