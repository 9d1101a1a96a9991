#pragma once

#include <QString>

namespace Gix {

class GixOpStatus;

// What a user is told about an input path that cannot be read at all,
// before any reader opens it: a reader or a database driver can say only
// that it failed to open something.
class InputFileCheck {
public:
    // False, with "No such file: PATH" or "PATH is a directory" on `os`,
    // when nothing is at `path` (a dangling link included) or a directory
    // is. Anything else passes, a FIFO or a device too: they are read as
    // streams. `path` is named as given.
    [[nodiscard]] static bool isReadable(const QString& path, GixOpStatus& os);
};

} // namespace Gix
