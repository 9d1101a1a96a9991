#pragma once

#include <limits>

#include "MorvCore/filters/variationfilter.h"

namespace Gix {

// The region filter: a closed range of positions, both bounds inclusive. A
// variant with an end position lies in the range when both its ends do; one
// whose end position is 0 (a VCF variant) when its start does.
class SimpleVariationFilter : public VariationFilter {
    Q_OBJECT
public:
    static constexpr const char* kFilterName = "SIMPLE_FILTER";
    static constexpr const char* kStartPosParameter = "START_POS_PARAMETER";
    static constexpr const char* kEndPosParameter = "END_POS_PARAMETER";

    explicit SimpleVariationFilter(QObject* parent = nullptr);

    bool checkVariant(const GixVariant& variant, GixOpStatus& os) override;
    QString getFilterName() const override;
    VariationFilterWidget* createParametersWidget() override;
    // "START_POS_PARAMETER" and "END_POS_PARAMETER" as signed 64-bit
    // numbers; a bound whose key is absent stays as it was. No check: an end
    // below the start lets no variant pass.
    void setParameters(const QVariantMap& parameters) override;
    QVariantMap getParameters() const override;

    qint64 getStartPos() const { return startPos; }
    qint64 getEndPos() const { return endPos; }

private:
    // The end is kept as given rather than as a length from the start, so
    // that no pair of bounds can overflow: start 0 and the largest length
    // are the end 9223372036854775807.
    qint64 startPos = 0;
    qint64 endPos = std::numeric_limits<qint64>::max();
};

} // namespace Gix
