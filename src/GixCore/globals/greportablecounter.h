#pragma once

#include "GixCore/globals/gcounter.h"

namespace Gix {

// The kind of counter the storage layer keeps its per-operation timings in.
class GReportableCounter : public GCounter {
    Q_OBJECT
public:
    GReportableCounter(const QString& name, const QString& suffix, double scale = 1.0);
};

} // namespace Gix
