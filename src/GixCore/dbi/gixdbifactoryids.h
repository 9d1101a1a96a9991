#pragma once

namespace Gix {

// The ids under which database factories register.
struct GixDbiFactoryIds {
    static constexpr const char* SQLite = "SQLiteDbi";
};

} // namespace Gix
