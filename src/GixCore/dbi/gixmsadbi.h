#pragma once

#include "GixCore/dbi/gixchilddbi.h"

namespace Gix {

// Alignment storage. No workflow reads or writes alignments, so the
// interface has no operations; databases still carry its tables.
class GixMsaDbi : public GixChildDbi {
public:
    explicit GixMsaDbi(GixDbi* rootDbi);
    ~GixMsaDbi() override;
};

} // namespace Gix
