/*
 * Offers the gene locations in a combo box and returns the selected one as the filter's parameter.
 * Each entry shows a label but carries the location's word as item data, and both the initial
 * selection and getParameters() go by that word, so changing the label does not affect the
 * parameter.
 */
#include "MorvGui/navigator/genefilterwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvGui/navigator/filterwidgetform.h"

namespace Gix {

GeneFilterWidget::GeneFilterWidget(const QString& location, QWidget* parent)
    : QWidget(parent) {
    QGridLayout* gridLayout =
        setUpFilterForm(this, "GeneFilterWidget", tr("Gene Filter"), tr("SNP Location Parameters"));
    QWidget* groupBox = gridLayout->parentWidget();
    QLabel* label = makeLabel(groupBox, "label", tr("SNP Location:"));
    // Not a no-op: it also resets the control type QLabel sets (Label), which
    // styles read for spacing.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout->addWidget(label, 0, 0);
    locationCombo = new QComboBox(groupBox);
    locationCombo->setObjectName(QStringLiteral("locationCombo"));
    for (const GeneLocation each : GeneLocations::all()) {
        locationCombo->addItem(GeneLocations::label(each), GeneLocations::word(each));
    }
    gridLayout->addWidget(locationCombo, 0, 1);
    label->setBuddy(locationCombo);
    addClosingSpacer(gridLayout);

    // findData() returns -1 for an unknown word, and that index clears the selection; the current
    // data is then invalid and getParameters() yields an empty string.
    locationCombo->setCurrentIndex(locationCombo->findData(location));
}

QVariantMap GeneFilterWidget::getParameters() {
    return {{QLatin1String(GeneFilter::kLocationParameter), locationCombo->currentData().toString()}};
}

bool GeneFilterWidget::validate(GixOpStatus&) {
    return true;
}

QWidget* GeneFilterWidget::widget() {
    return this;
}

} // namespace Gix
