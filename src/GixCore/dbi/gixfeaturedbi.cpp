#include "GixCore/dbi/gixfeaturedbi.h"

#include "GixCore/globals/gixopstatus.h"

namespace Gix {

GixFeatureDbi::GixFeatureDbi(GixDbi* rootDbi)
    : GixChildDbi(rootDbi) {
}

GixFeatureDbi::~GixFeatureDbi() = default;

std::vector<GixFeatureSpan> GixFeatureDbi::getFeatureSpans(const GixDataId& sequenceId, GixOpStatus& status) {
    GixFeatureQuery query;
    query.sequenceId = sequenceId;
    std::unique_ptr<GixDbiIterator<GixFeature>> features = getFeatures(query, status);
    std::vector<GixFeatureSpan> spans;
    while (features != nullptr && !status.isCanceledOrFailed() && features->hasNext()) {
        const GixFeature feature = features->next();
        spans.push_back(GixFeatureSpan{dbIdOf(feature.id), dbIdOf(feature.parentId), feature.location.region});
    }
    if (status.hasError()) {
        spans.clear();
    }
    return spans;
}

} // namespace Gix
