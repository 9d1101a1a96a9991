#pragma once

#include <QStringList>

#include "cli/clistatus.h"

namespace Gix {

// morv create-session OUT.morvs --db GENOME.morvdb [--format vcf|simple] SNPFILE ... [--force]
class CreateSessionCommand {
public:
    static CliStatus run(const QStringList& arguments);
};

} // namespace Gix
