#pragma once

#include <QWidget>

#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

// The editor of the all-variants filter, which has no parameters: an empty
// widget that always validates.
class AllVariantsWidget : public QWidget, public VariationFilterWidget {
    Q_OBJECT
public:
    explicit AllVariantsWidget(QWidget* parent = nullptr);

    QVariantMap getParameters() override;
    bool validate(GixOpStatus& os) override;
    QWidget* widget() override;
};

} // namespace Gix
