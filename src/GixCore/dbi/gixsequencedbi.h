#pragma once

#include <QByteArray>
#include <QString>

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixsequence.h"

namespace Gix {

class GixOpStatus;

// Sequence objects and their bytes.
class GixSequenceDbi : public GixChildDbi {
public:
    explicit GixSequenceDbi(GixDbi* rootDbi);
    ~GixSequenceDbi() override;

    // A non-empty id of another type is the error "Illegal data type: <type>,
    // expected 1".
    virtual GixSequence getSequenceObject(const GixDataId& id, GixOpStatus& status) = 0;
    // The stored bytes that lie in `region`; the whole region reads them all.
    virtual QByteArray getSequenceData(const GixDataId& id, const GixRegion& region, GixOpStatus& status) = 0;
    // Stores a new, empty sequence (length 0 whatever `sequence.length`
    // says) and fills its id, dbiId and version; `sequence.length` becomes 0.
    virtual void createSequenceObject(GixSequence& sequence, const QString& folder, GixOpStatus& status) = 0;
    // Stores the name, alphabet and circular flag and reads the raised version
    // back into `sequence.version`.
    virtual void updateSequenceObject(GixSequence& sequence, GixOpStatus& status) = 0;
    // Replaces the bytes of `region` by `data`, shifting the bytes behind it
    // when the lengths differ; the empty region at the sequence's end
    // appends. The region must start within 0..length; its end may lie
    // beyond the sequence. Atomic; raises the object's version.
    virtual void updateSequenceData(const GixDataId& id, const GixRegion& region, const QByteArray& data,
                                    GixOpStatus& status) = 0;
};

} // namespace Gix
