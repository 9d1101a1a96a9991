#pragma once

#include <QString>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixregion.h"

namespace Gix {

enum class GixOrderOp : int {
    None = 0,
    Ascending = 1,
    Descending = 2,
};

// How a feature's key value is compared with the query's value. Only the six
// named codes make a valid query.
enum class GixComparisonOp : int {
    None = 0,
    Equal = 1,
    NotEqual = 2,
    Greater = 3,
    GreaterOrEqual = 4,
    Less = 5,
    LessOrEqual = 6,
};

// Which features a feature query selects and in which order. Every criterion
// that is set narrows the result; a default query selects every feature.
class GixFeatureQuery {
public:
    // Only features on this sequence.
    GixDataId sequenceId;
    // Only children of this feature.
    GixDataId parentId;
    // Only features without a parent; ignored when parentId is set.
    bool topLevelOnly = false;
    // Only features having a key of this name.
    QString keyName;
    GixOrderOp keyNameOrder = GixOrderOp::None;
    // Only features having a key whose value compares to this one by
    // keyValueCompareOp.
    QString keyValue;
    GixComparisonOp keyValueCompareOp = GixComparisonOp::None;
    GixOrderOp keyValueOrder = GixOrderOp::None;
    // Only features overlapping this half-open region; used when its length
    // is positive.
    GixRegion intersectRegion = GixRegion(-1, 0);
    // Honoured only together with a region.
    GixOrderOp startPosOrder = GixOrderOp::None;
};

} // namespace Gix
