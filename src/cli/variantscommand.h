#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv variants SESSION.morvs
//     [--filter all | region:[CHROMOSOME:]START-END | gene:any|gene|exon|cds|utr|intron|intergenic
//               | consequence:TERM[,TERM...] | impact:IMPACT[,IMPACT...]]:
// the rows the navigator shows for that filter, as tab-separated lines. The
// region's chromosome is what lies before its last ':', so that a name may
// hold ':' itself.
class VariantsCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
