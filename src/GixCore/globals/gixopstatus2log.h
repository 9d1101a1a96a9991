#pragma once

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logmessage.h"

namespace Gix {

// For callers with no status of their own to pass on: an error set on this
// status is logged, as the bare text, to "Core Services" when it goes out of
// scope.
class GixOpStatus2Log : public GixOpStatusImpl {
public:
    explicit GixOpStatus2Log(LogLevel level = LogLevel::ERROR);
    ~GixOpStatus2Log() override;

    GixOpStatus2Log(const GixOpStatus2Log&) = delete;
    GixOpStatus2Log& operator=(const GixOpStatus2Log&) = delete;

private:
    LogLevel level;
};

} // namespace Gix
