#pragma once

#include <QLatin1String>

namespace Gix {

// The settings keys of the files used before, most recent first: the
// wizards, the File menu and the shutdown all read and write the same lists.
namespace RecentFilesKeys {

inline constexpr QLatin1String kSessions("session/recent/");
inline constexpr QLatin1String kDatabases("database/recent/");

} // namespace RecentFilesKeys

} // namespace Gix
