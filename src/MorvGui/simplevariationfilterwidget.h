#pragma once

#include <QWidget>

#include "MorvCore/filters/variationfilterwidget.h"

class QLineEdit;

namespace Gix {

// The editor of the region filter's bounds: two fields that take signed
// 64-bit decimal numbers, so that every position a variant can have is
// reachable.
class SimpleVariationFilterWidget : public QWidget, public VariationFilterWidget {
    Q_OBJECT
public:
    // The fields show the bounds in decimal.
    SimpleVariationFilterWidget(qint64 startPos, qint64 endPos, QWidget* parent = nullptr);

    // "START_POS_PARAMETER" and "END_POS_PARAMETER", each 0 when its field
    // holds no number.
    QVariantMap getParameters() override;
    // Both fields must hold numbers, and the end must not lie below the
    // start unless it is 0.
    bool validate(GixOpStatus& os) override;
    QWidget* widget() override;

private:
    QLineEdit* startPosEdit;
    QLineEdit* endPosEdit;
};

} // namespace Gix
