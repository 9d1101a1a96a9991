#pragma once

#include <QString>

#include "MorvCore/databasefilereplacement.h"
#include "cli/clistatus.h"

namespace Gix {

// An output file is never overwritten unless the user forces it, never
// pulled from under a program that has it open, and never left half made:
// the work goes to a part file of its own beside the output, which takes the
// output's name only once the work has succeeded. A run that fails leaves
// whatever was at the output's path as it was.
class OutputFile {
public:
    explicit OutputFile(const QString& path);

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Fails when the path exists and `force` is not set, when it is a
    // directory, when a connection holds it open, or when no file can be
    // made beside it; otherwise removes what killed runs left for it and
    // chooses the work file, which does not exist yet. The work file goes
    // with this object unless committed.
    CliStatus prepare(bool force);
    const QString& workPath() const { return replacement.partPath(); }
    // Gives the finished work file the output's name, replacing in one step
    // what was there.
    CliStatus commit();
    // `message` with the work file named as the output, which is the file
    // the user knows.
    QString namingOutput(const QString& message) const { return replacement.namingTarget(message); }

private:
    QString path;
    DatabaseFileReplacement replacement;
};

} // namespace Gix
