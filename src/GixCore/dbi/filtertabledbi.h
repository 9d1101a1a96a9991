#pragma once

#include <memory>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdbiiterator.h"

namespace Gix {

class GixOpStatus;

// The filtered-track table of a session database: which filter each variant
// track belongs to. Rows have no key; the same pair may be stored twice.
class FilterTableDbi : public GixChildDbi {
public:
    explicit FilterTableDbi(GixDbi* rootDbi);
    ~FilterTableDbi() override;

    // Refuses a row without a track ("Track object is not set!") or without
    // a filter name ("Filter name is not set!"); nothing is written then.
    virtual void addFilteredTrack(const FilteredVariantTrack& row, GixOpStatus& status) = 0;
    // Removes every row with the row's track and filter.
    virtual void removeFilteredTrack(const FilteredVariantTrack& row, GixOpStatus& status) = 0;
    // Every row, in the order of addition. The iterator reports its errors on
    // `status`, which must outlive it.
    virtual std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> getFilteredTracks(GixOpStatus& status) = 0;
};

} // namespace Gix
