#pragma once

#include "GixCore/dbi/abstractstringid.h"

namespace Gix {

// The alphabet of a sequence; stored as its text.
class GixAlphabetId : public AbstractStringId {
public:
    GixAlphabetId() = default;
    explicit GixAlphabetId(const QString& id);
    ~GixAlphabetId() override;

    GixAlphabetId(const GixAlphabetId&) = default;
    GixAlphabetId& operator=(const GixAlphabetId&) = default;
};

} // namespace Gix
