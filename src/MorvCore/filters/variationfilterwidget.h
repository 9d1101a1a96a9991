#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace Gix {

class GixOpStatus;

// The editor of one filter's parameters, shown in the filter parameters
// dialog. An interface so that the filters stay free of widget code: the GUI
// implements it together with QWidget and hands that widget out through
// widget(). Deleting the interface deletes the widget.
class VariationFilterWidget {
public:
    // Makes a new editor, without parent and owned by the caller, showing
    // `parameters`: a filter's current values under its parameter keys.
    using Maker = std::function<VariationFilterWidget*(const QVariantMap& parameters)>;

    virtual ~VariationFilterWidget();

    // The values currently entered, under the filter's parameter keys.
    virtual QVariantMap getParameters() = 0;
    // False, with an error text set on `os`, when the entered values are not
    // acceptable.
    virtual bool validate(GixOpStatus& os) = 0;
    // The widget to place in a layout; this same object.
    virtual QWidget* widget() = 0;

    // The hook through which the filters' createParametersWidget() reaches
    // the GUI's editors: the GUI installs one maker per filter name
    // (VariationFilter::getFilterName()) at start-up, replacing an earlier
    // one; an empty maker removes it. GUI thread only.
    static void setMaker(const QString& filterName, const Maker& maker);
    // A new editor for the filter named `filterName`; null when no maker is
    // installed for it, as in the command-line tool.
    static VariationFilterWidget* create(const QString& filterName, const QVariantMap& parameters);

protected:
    VariationFilterWidget() = default;
};

} // namespace Gix
