#pragma once

#include <QByteArray>

#include "GixCore/dbi/gixentity.h"

namespace Gix {

// One row of a session's filtered-track table: the variant track `track`
// belongs to the filter named `filter`. Imported tracks belong to
// "initial_track". The id is not used and stays empty.
class FilteredVariantTrack : public GixEntity {
public:
    FilteredVariantTrack();
    FilteredVariantTrack(const GixDataId& track, const QByteArray& filter);
    ~FilteredVariantTrack() override;

    FilteredVariantTrack(const FilteredVariantTrack&) = default;
    FilteredVariantTrack& operator=(const FilteredVariantTrack&) = default;

    // The filter name of imported tracks.
    static QByteArray initialTrackFilter();

    GixDataId track;
    // The filter name as ASCII bytes.
    QByteArray filter;
};

} // namespace Gix
