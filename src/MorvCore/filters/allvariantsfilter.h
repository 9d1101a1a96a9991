#pragma once

#include "MorvCore/filters/variationfilter.h"

namespace Gix {

// Lets every variant pass. Its name "Default" makes the all-variants view
// show the imported tracks themselves, so it never gets tracks of its own.
class AllVariantsFilter : public VariationFilter {
    Q_OBJECT
public:
    static constexpr const char* kFilterName = "Default";

    explicit AllVariantsFilter(QObject* parent = nullptr);

    bool checkVariant(const GixVariant& variant, GixOpStatus& os) override;
    QString getFilterName() const override;
    VariationFilterWidget* createParametersWidget() override;
    // Has no parameters: does nothing.
    void setParameters(const QVariantMap& parameters) override;
    std::unique_ptr<VariationFilter> clone() const override;
};

} // namespace Gix
