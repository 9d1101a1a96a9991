/*
 * The ways an adapter can be opened; the local file adapter truncates on Write.
 */
#pragma once

namespace Gix {

enum class IOMode : int {
    Read = 0,
    Write = 1,
    Append = 2,
};

} // namespace Gix
