#pragma once

#include <QWidget>

#include "MorvCore/filters/variationfilterwidget.h"

class QComboBox;

namespace Gix {

// The editor of the gene filter's location: a list of the seven location
// labels in the filter's order.
class GeneFilterWidget : public QWidget, public VariationFilterWidget {
    Q_OBJECT
public:
    // Selects the location whose word (GeneLocations::word) is `location`;
    // none for another text.
    explicit GeneFilterWidget(const QString& location, QWidget* parent = nullptr);

    // "LOCATION_PARAMETER": the selected location's word, empty when none
    // is selected.
    QVariantMap getParameters() override;
    bool validate(GixOpStatus& os) override;
    QWidget* widget() override;

private:
    QComboBox* locationCombo;
};

} // namespace Gix
