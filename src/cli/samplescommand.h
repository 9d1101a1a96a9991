#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv samples SESSION: the files a session's variants were imported from,
// each as "file PATH FORMAT SAMPLE-COUNT" followed by a "sample NAME" line
// per sample, tab-separated, in the order imported. A session made before
// files were kept lists none.
class SamplesCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
