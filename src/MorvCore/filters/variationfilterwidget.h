#pragma once

#include <QVariantMap>

class QWidget;

namespace Gix {

class GixOpStatus;

// The editor of one filter's parameters, shown in the filter parameters
// dialog. An interface so that the filters stay free of widget code: the GUI
// implements it together with QWidget and hands that widget out through
// widget(). Deleting the interface deletes the widget.
class VariationFilterWidget {
public:
    virtual ~VariationFilterWidget();

    // The values currently entered, under the filter's parameter keys.
    virtual QVariantMap getParameters() = 0;
    // False, with an error text set on `os`, when the entered values are not
    // acceptable.
    virtual bool validate(GixOpStatus& os) = 0;
    // The widget to place in a layout; this same object.
    virtual QWidget* widget() = 0;

protected:
    VariationFilterWidget() = default;
};

} // namespace Gix
