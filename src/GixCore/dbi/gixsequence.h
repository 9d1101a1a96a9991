/*
 * Describes a stored sequence by alphabet, length and circular flag beside the common object
 * fields; the sequence bytes are not held here.
 */
#pragma once

#include "GixCore/dbi/gixalphabetid.h"
#include "GixCore/dbi/gixobject.h"

namespace Gix {

class GixSequence : public GixObject {
public:
    GixSequence() = default;
    ~GixSequence() override;

    GixSequence(const GixSequence&) = default;
    GixSequence& operator=(const GixSequence&) = default;

    GixDataType getType() const override;

    GixAlphabetId alphabet;
    qint64 length = 0;
    bool circular = false;
};

} // namespace Gix
