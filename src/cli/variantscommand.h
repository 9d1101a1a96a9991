#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv variants SESSION.morvs [--filter all | region:START-END | gene:any|gene|exon|cds|utr|intron|intergenic]:
// the rows the navigator shows for that filter, as tab-separated lines.
class VariantsCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
