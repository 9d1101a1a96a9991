#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv info FILE: what a genome database or a session holds, as
// tab-separated lines on standard output.
class InfoCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
