#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv genes GENOME.morvdb CHROMOSOME POSITION: the genes the report window
// shows for a SNP at that position, one tab-separated line each. With
// --positions FILE in place of the chromosome and position, the same for
// every position of a BED, VCF or "CHROM POS" file, each line led by the
// chromosome and position it answers.
class GenesCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
