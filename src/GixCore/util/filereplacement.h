#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;

namespace Gix {

// A file is made whole under a name of its own beside its target, then
// renamed over the target: whoever opens the target finds the old file or
// the new one, never half of one.
class FileReplacement {
public:
    // What a path names, links followed.
    enum class TargetKind { Missing, RegularFile, Directory, Fifo, Device, Socket };
    static TargetKind targetKind(const QString& path);

    // The file that replacing `path` replaces: `path` itself, or the file a
    // symbolic link there leads to, followed to its end, whether that exists
    // or not. Renaming over the link would cut it and leave its target as it
    // was. Absolute.
    static QString resolvedTarget(const QString& path);

    // A new empty file, closed, in the target's folder (so that the rename
    // stays on one file system) and named after the target, hidden:
    // ".NAME.XXXXXX.part", NAME cut short and ended by "~" and a hash of it
    // where the whole would make too long a file name, with the mode the
    // user's umask gives a new file, which is the mode the finished file
    // keeps. It goes with the returned object unless auto-removal is turned
    // off. Null, with the system's reason in `reason`, when no file can be
    // made there.
    static std::unique_ptr<QTemporaryFile> createPartFile(const QString& targetPath, QString& reason);

    // The files in the target's folder that createPartFile may have made for
    // `targetPath`, whoever made them and whether or not they are still in
    // use; absolute paths. A part file is named so that no file a user names
    // by hand is taken for one.
    static QStringList partFilesOf(const QString& targetPath);

    // Renames `partPath` over `targetPath` in one step, replacing what was
    // there. False, with the system's reason in `reason`, when that fails;
    // both files stay as they were then.
    static bool replaceTarget(const QString& partPath, const QString& targetPath, QString& reason);

    // Removes a part file and the files SQLite keeps beside a database while
    // it writes one ("-journal", "-wal", "-shm"), which would otherwise
    // outlive a failed write of it.
    static void removePartFile(const QString& partPath);
};

} // namespace Gix
