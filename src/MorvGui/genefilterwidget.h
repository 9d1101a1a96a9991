#pragma once

#include <QWidget>

#include "MorvCore/filters/variationfilterwidget.h"

class QComboBox;

namespace Gix {

// The editor of the gene filter's location: a list of the seven location
// texts in the filter's order.
class GeneFilterWidget : public QWidget, public VariationFilterWidget {
    Q_OBJECT
public:
    // Selects the item whose text equals `location` exactly; none when no
    // item does.
    explicit GeneFilterWidget(const QString& location, QWidget* parent = nullptr);

    // "LOCATION_PARAMETER": the selected text, empty when none is selected.
    QVariantMap getParameters() override;
    bool validate(GixOpStatus& os) override;
    QWidget* widget() override;

private:
    QComboBox* locationCombo;
};

} // namespace Gix
