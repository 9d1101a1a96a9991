#pragma once

#include "GixCore/dbi/gixchilddbi.h"

namespace Gix {

// Short-read assembly storage. No workflow reads or writes assemblies, so the
// interface has no operations; databases still carry its table.
class GixAssemblyDbi : public GixChildDbi {
public:
    explicit GixAssemblyDbi(GixDbi* rootDbi);
    ~GixAssemblyDbi() override;
};

} // namespace Gix
