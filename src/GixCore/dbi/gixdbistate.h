#pragma once

namespace Gix {

// Messages print a state as its number.
enum class GixDbiState : int {
    // After construction, after a failed open and after shutdown.
    Closed = 1,
    Opening = 2,
    Ready = 3,
    Closing = 4,
};

} // namespace Gix
