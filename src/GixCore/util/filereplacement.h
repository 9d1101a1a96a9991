#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

namespace Gix {

// A file is made whole under a name of its own beside its target, then
// renamed over the target: whoever opens the target finds the old file or
// the new one, never half of one.
class FileReplacement {
public:
    // A new empty file, closed, in the target's folder (so that the rename
    // stays on one file system) and named after the target, hidden. It goes
    // with the returned object unless auto-removal is turned off. Null, with
    // the system's reason in `reason`, when no file can be made there.
    static std::unique_ptr<QTemporaryFile> createPartFile(const QString& targetPath, QString& reason);

    // Renames `partPath` over `targetPath` in one step, replacing what was
    // there. False, with the system's reason in `reason`, when that fails;
    // both files stay as they were then.
    static bool replaceTarget(const QString& partPath, const QString& targetPath, QString& reason);
};

} // namespace Gix
