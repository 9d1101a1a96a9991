#pragma once

#include <QString>

#include "cli/clistatus.h"

namespace Gix {

// An output file is never overwritten unless the user forces it, and never
// left half made: the work goes to a file of its own beside the output,
// which takes the output's name only once the work has succeeded. A run
// that fails leaves whatever was at the output's path as it was.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    // Removes the work file unless it was committed.
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Fails when the path exists and `force` is not set, when it is a
    // directory, or when no file can be made beside it; otherwise chooses
    // the work file, which does not exist yet.
    CliStatus prepare(bool force);
    const QString& workPath() const { return work; }
    // Gives the finished work file the output's name, replacing in one step
    // what was there.
    CliStatus commit();
    // `message` with the work file named as the output, which is the file
    // the user knows.
    QString namingOutput(const QString& message) const;

private:
    QString path;
    QString work;
    bool committed = false;
};

} // namespace Gix
