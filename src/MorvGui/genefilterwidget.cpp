/*
 * Lets the user pick a SNP location from a combo box and returns the choice as the filter's
 * parameter. The entries come from the gene filter itself, so the editor and the filter share one
 * set of texts.
 */
#include "MorvGui/genefilterwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "MorvCore/filters/genefilter.h"
#include "MorvGui/filterwidgetform.h"

namespace Gix {

GeneFilterWidget::GeneFilterWidget(const QString& location, QWidget* parent)
    : QWidget(parent) {
    QGridLayout* gridLayout =
        setUpFilterForm(this, "GeneFilterWidget", tr("Gene Filter"), tr("SNP Location Parameters"));
    // The fields are created as children of the group box, the widget whose grid lays them out.
    QWidget* groupBox = gridLayout->parentWidget();
    QLabel* label = makeLabel(groupBox, "label", tr("SNP Location:"));
    // Not a no-op: it also resets the control type QLabel sets (Label), which
    // styles read for spacing.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout->addWidget(label, 0, 0);
    locationCombo = new QComboBox(groupBox);
    locationCombo->setObjectName(QStringLiteral("locationCombo"));
    locationCombo->addItems(GeneFilter::locationNames());
    gridLayout->addWidget(locationCombo, 0, 1);
    label->setBuddy(locationCombo);
    addClosingSpacer(gridLayout);

    // Needed even when nothing matches: addItems has already selected the first entry, and
    // findText's -1 clears that. An unknown location then shows as blank instead of passing for
    // the first one.
    locationCombo->setCurrentIndex(locationCombo->findText(location, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QVariantMap GeneFilterWidget::getParameters() {
    return {{QLatin1String(GeneFilter::kLocationParameter), locationCombo->currentText()}};
}

bool GeneFilterWidget::validate(GixOpStatus&) {
    return true;
}

QWidget* GeneFilterWidget::widget() {
    return this;
}

} // namespace Gix
