#pragma once

#include <QVariantMap>

namespace Gix {

// How strongly a factory recognises some data as one of its databases:
// higher scores mean more certain.
class GixDbiCheckResult {
public:
    int score = 0;
    QVariantMap properties;
};

} // namespace Gix
