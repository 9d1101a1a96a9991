#pragma once

#include "GixCore/dbi/gixdataid.h"

namespace Gix {

// Base of every stored record: its id, empty while the value is not stored.
class GixEntity {
public:
    GixEntity() = default;
    explicit GixEntity(const GixDataId& id);
    virtual ~GixEntity();

    GixEntity(const GixEntity&) = default;
    GixEntity& operator=(const GixEntity&) = default;

    GixDataId id;
};

} // namespace Gix
