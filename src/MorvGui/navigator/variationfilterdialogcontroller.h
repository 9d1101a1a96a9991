#pragma once

#include <QDialog>
#include <QList>
#include <QVariantMap>

class QVBoxLayout;

namespace Gix {

class VariationFilterWidget;

// The "Filter Settings" dialog: shows filter parameter editors and closes
// as accepted only when each of them validates; otherwise it tells why in a
// "Bad Filter Parameters" message box and stays open.
class VariationFilterDialogController : public QDialog {
    Q_OBJECT
public:
    explicit VariationFilterDialogController(QWidget* parent = nullptr);

    // Places the editor below those added before; the dialog owns it.
    void addFilterWidget(VariationFilterWidget* widget);
    // The parameters of all editors in the order they were added; under a
    // key that several editors share, the one added last wins a lookup.
    QVariantMap getParameters() const;

public Q_SLOTS:
    void accept() override;

private:
    QVBoxLayout* childWidgetLayout;
    // Children of the dialog, which deletes them with itself.
    QList<VariationFilterWidget*> filterWidgets;
};

} // namespace Gix
