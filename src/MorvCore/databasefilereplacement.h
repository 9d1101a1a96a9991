#pragma once

#include <QObject>
#include <QString>

#include "GixCore/util/filereplacement.h"

namespace Gix {

class GixOpStatus;
class Task;

// A genome database or session file is built as a part file beside its
// target and renamed over the target only once its creation succeeded: a
// failed, canceled or killed creation never costs the file that was there.
// A killed one leaves its part file behind, unmarked; the next replacement of
// the same target removes it.
class DatabaseFileReplacement : public QObject {
    Q_OBJECT
public:
    explicit DatabaseFileReplacement(const QString& targetPath, QObject* parent = nullptr);
    // Removes the part file unless it was committed.
    ~DatabaseFileReplacement() override;

    // Refuses a target that is a device, FIFO or socket, which a rename would
    // replace by a file ("%1 is a FIFO, not a regular file"), and one that
    // some connection holds open: "%1 is open in another Morv window"
    // (Database::checkNotInUse). Then removes the stale part files of the
    // target and chooses the part file, which does not exist yet: the
    // creation makes it. "Cannot create a file in %1: %2" when its folder
    // takes no new file. A target that is a symbolic link stands for the file
    // the link leads to: that file is replaced, and the link kept.
    void prepare(GixOpStatus& os);
    const QString& targetPath() const { return target; }
    // In the form the tasks report it in; empty before prepare.
    const QString& partPath() const { return part; }

    // Gives the finished part file the target's name, replacing in one step
    // what was there: "Cannot replace %1: %2" when that fails, and then the
    // target stays as it was.
    void commit(GixOpStatus& os);
    bool isCommitted() const { return committed; }
    // `message` with the part file named as the target, which is the file
    // the user knows.
    QString namingTarget(const QString& message) const;

    // Becomes the child of `task`, which builds the part file, and ends the
    // replacement once the task has finished: commits when it succeeded,
    // removes the part file when it failed or was canceled. Connected before
    // anyone else follows the task, this is done when they hear of its end,
    // and it is done as well when nobody does; a failed commit leaves its
    // error in commitError.
    void followTask(Task* task);
    const QString& commitError() const { return failedCommit; }

    // A part file that no creation is writing any more: one that no
    // connection of any process holds open, one that is not SQLite, or an
    // empty one older than a minute (a live creation writes its schema at
    // once). An unreadable file is kept.
    static bool isStalePartFile(const QString& path);

    // Why a file of `kind` at `path` is no file to replace; empty for a
    // regular file, a directory (which the rename refuses by itself) or
    // nothing.
    static QString notARegularFile(const QString& path, FileReplacement::TargetKind kind);

private:
    void removePartFile();

    QString target;
    // The file the target's links lead to, which the rename replaces.
    QString resolved;
    QString part;
    bool committed = false;
    QString failedCommit;
};

} // namespace Gix
