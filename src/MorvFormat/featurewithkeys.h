#pragma once

#include <QList>

#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturekey.h"

namespace Gix {

// A feature as read from a file, with its qualifiers; sequence and parent are
// left for the importer to set.
struct FeatureWithKeys {
    GixFeature feature;
    QList<GixFeatureKey> keys;
};

} // namespace Gix
