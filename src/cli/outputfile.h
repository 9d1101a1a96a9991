#pragma once

#include <QString>

#include "cli/clistatus.h"

namespace Gix {

// An output file is never overwritten unless the user forces it.
class OutputFile {
public:
    // Fails when `path` exists and `force` is not set, or when a forced
    // removal fails; leaves the path free otherwise.
    static CliStatus prepare(const QString& path, bool force);
};

} // namespace Gix
