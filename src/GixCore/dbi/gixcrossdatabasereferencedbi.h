#pragma once

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixcrossdatabasereference.h"
#include "GixCore/dbi/gixdataid.h"

namespace Gix {

class GixOpStatus;

// Objects that point at a record in another database. They are not objects
// to the object removal, so they stay once created.
class GixCrossDatabaseReferenceDbi : public GixChildDbi {
public:
    explicit GixCrossDatabaseReferenceDbi(GixDbi* rootDbi);
    ~GixCrossDatabaseReferenceDbi() override;

    // Stores a new top-level reference outside any folder and fills its id,
    // dbiId and object version.
    virtual void createCrossReference(GixCrossDatabaseReference& reference, GixOpStatus& status) = 0;
    // The stored reference; an unknown id gives a value holding only `id` and
    // this database's id, without an error.
    virtual GixCrossDatabaseReference getCrossReference(const GixDataId& id, GixOpStatus& status) = 0;
    // Stores the referenced record and its version; the name and the object
    // version stay.
    virtual void updateCrossReference(const GixCrossDatabaseReference& reference, GixOpStatus& status) = 0;
};

} // namespace Gix
