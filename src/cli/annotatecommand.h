#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli/clistatus.h"

namespace Gix {

// morv annotate --db GENOME.morvdb IN.vcf[.gz] [-o OUT.vcf [--force]]
// morv annotate SESSION.morvs [-o OUT.vcf [--force]]
// A VCF's records (or a session's, as they came) with the ANN field of
// their consequences for the genome's transcripts. A file is streamed, a
// line at a time: memory stays flat whatever its size.
class AnnotateCommand {
public:
    static CliStatus run(const QStringList& arguments, QTextStream& out);
};

} // namespace Gix
