#pragma once

#include "GixCore/dbi/gixdbifeature.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

class GixDbiUtils {
public:
    // Logs "Feature is not supported: <code>, dbi: <database id or <unknown>>"
    // at ERROR to "Core Services" and sets it on `status` unless the status
    // already has an error.
    static void reportNotSupported(GixDbiFeature feature, const GixDbi* dbi, GixOpStatus& status);
};

} // namespace Gix
