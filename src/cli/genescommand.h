#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv genes GENOME.morvdb CHROMOSOME POSITION: the genes the report window
// shows for a SNP at that position, one tab-separated line each.
class GenesCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
