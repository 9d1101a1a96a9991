#include "MorvGui/genefilterwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "MorvCore/filters/genefilter.h"

namespace Gix {

GeneFilterWidget::GeneFilterWidget(const QString& location, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("GeneFilterWidget"));
    resize(400, 300);
    setWindowTitle(tr("Gene Filter"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* groupBox = new QGroupBox(tr("SNP Location Parameters"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    verticalLayout->addWidget(groupBox);

    auto* gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto* label = new QLabel(tr("SNP Location:"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout->addWidget(label, 0, 0);
    locationCombo = new QComboBox(groupBox);
    locationCombo->setObjectName(QStringLiteral("locationCombo"));
    locationCombo->addItems(GeneFilter::locationNames());
    gridLayout->addWidget(locationCombo, 0, 1);
    label->setBuddy(locationCombo);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 2);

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
