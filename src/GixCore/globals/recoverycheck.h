#pragma once

#include <QString>

namespace Gix {

// Logs "Trying to recover from error: <message> at <file>:<line>" at ERROR to
// "Core Services". Used through RECOVERY_CHECK.
void logRecoveryCheckFailure(const QString& message, const char* file, int line);

} // namespace Gix

// For conditions that must never occur (a null argument, an illegal state):
// when `condition` is false, log the failure and return the value that
// follows the message (leave it empty in a function without result; it may
// contain commas). No exception, no assertion.
#define RECOVERY_CHECK(condition, message, ...)                                 \
    do {                                                                        \
        if (!(condition)) {                                                     \
            ::Gix::logRecoveryCheckFailure((message), __FILE__, __LINE__);      \
            return __VA_ARGS__;                                                 \
        }                                                                       \
    } while (false)

// As RECOVERY_CHECK, with `cleanup` run after logging and before returning.
#define RECOVERY_CHECK_EXT(condition, message, cleanup, ...)                    \
    do {                                                                        \
        if (!(condition)) {                                                     \
            ::Gix::logRecoveryCheckFailure((message), __FILE__, __LINE__);      \
            cleanup;                                                            \
            return __VA_ARGS__;                                                 \
        }                                                                       \
    } while (false)
