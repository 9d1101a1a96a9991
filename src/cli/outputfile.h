#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "GixCore/util/checkedwritedevice.h"
#include "MorvCore/databasefilereplacement.h"
#include "cli/clistatus.h"

namespace Gix {

// An output file is never overwritten unless the user forces it, never
// pulled from under a program that has it open, and never left half made:
// the work goes to a part file of its own beside the output, which takes the
// output's name only once the work has succeeded. A run that fails leaves
// whatever was at the output's path as it was. A symbolic link stands for
// the file it leads to, which is replaced while the link stays. A listing
// given a device, FIFO or socket writes into it, since renaming over it
// would put a plain file in its place.
class OutputFile {
public:
    explicit OutputFile(const QString& path);

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Refuses an output that is one of `inputs`, the same file by device
    // and inode whatever the paths say: "the output %1 is the input %2".
    // Asked before any input is read, since a forced run would end by
    // renaming its result over what it read.
    static CliStatus checkNotAnInput(const QString& output, const QStringList& inputs);

    // For a database or session file. Fails when the path exists and
    // `force` is not set, when it is a directory, a device, a FIFO or a
    // socket (an SQLite file needs a file), when a connection holds it open,
    // or when no file can be made beside it; otherwise removes what killed
    // runs left for it and chooses the work file, which does not exist yet.
    // The work file goes with this object unless committed.
    CliStatus prepare(bool force);
    const QString& workPath() const { return replacement.partPath(); }

    // For a listing: as prepare, but a device, FIFO or socket is opened to
    // be written into, --force or not, as nothing of it is replaced; a file
    // is written as a part file, created here.
    CliStatus openListing(bool force);
    // Where the listing goes; null before openListing.
    CheckedWriteDevice* listing() const { return listingDevice.get(); }

    // Finishes the listing, if any, to its last byte and its close, then
    // gives the finished work file the output's name, replacing in one step
    // what was there. "Cannot write %1: %2" with the system's reason when a
    // write failed.
    CliStatus commit();
    // `message` with the work file named as the output, which is the file
    // the user knows.
    QString namingOutput(const QString& message) const { return replacement.namingTarget(message); }

private:
    QString path;
    DatabaseFileReplacement replacement;
    std::unique_ptr<CheckedWriteDevice> listingDevice;
    // Written into, not replaced.
    bool direct = false;
};

} // namespace Gix
