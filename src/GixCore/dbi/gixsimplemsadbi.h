#pragma once

#include "GixCore/dbi/gixmsadbi.h"

namespace Gix {

// Alignment storage kept as rows and gaps; no operations (see GixMsaDbi).
class GixSimpleMsaDbi : public GixMsaDbi {
public:
    explicit GixSimpleMsaDbi(GixDbi* rootDbi);
    ~GixSimpleMsaDbi() override;
};

} // namespace Gix
