#pragma once

#include <QStringList>

#include "cli/clistatus.h"

namespace Gix {

// morv create-db OUT.morvdb --fasta [ALIAS=]FASTA ... [--genes GENEFILE ...] [--force]
class CreateDbCommand {
public:
    static CliStatus run(const QStringList& arguments);
};

} // namespace Gix
