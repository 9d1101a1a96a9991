#pragma once

#include "GixCore/dbi/gixentityref.h"
#include "GixCore/dbi/gixobject.h"

namespace Gix {

// An object that points at a record in another database.
class GixCrossDatabaseReference : public GixObject {
public:
    GixCrossDatabaseReference() = default;
    ~GixCrossDatabaseReference() override;

    GixCrossDatabaseReference(const GixCrossDatabaseReference&) = default;
    GixCrossDatabaseReference& operator=(const GixCrossDatabaseReference&) = default;

    GixDataType getType() const override;

    GixEntityRef dataRef;
    // The version of the referenced record. It hides GixObject::version, the
    // reference object's own counter, which stays reachable by that name.
    qint64 version = 0;
};

} // namespace Gix
