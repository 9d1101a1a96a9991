#pragma once

#include <QString>

namespace Gix {

// A named qualifier of a feature, such as "name", "accession" or "note".
class GixFeatureKey {
public:
    GixFeatureKey() = default;
    GixFeatureKey(const QString& name, const QString& value);

    bool operator==(const GixFeatureKey& other) const;
    bool operator!=(const GixFeatureKey& other) const;

    QString name;
    QString value;
};

} // namespace Gix
