#include "MorvGui/report/singlesnpreportgeneralinformationsection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

// Puts `caption`, as wide as its text, and `value` side by side in a new row
// at the bottom of `column`.
void addRow(QVBoxLayout* column, const char* rowName, QLabel* caption, QLabel* value) {
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    row->addWidget(caption);
    row->addWidget(value);
    column->addLayout(row);
}

} // namespace

GeneralInformationSection::GeneralInformationSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportGeneralInformationSection"));
    resize(864, 65);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    QLabel* chromosomeCaption = createCaptionLabel(this, "label_2", tr("Chromosome:"));
    chromosomeLabel = createValueLabel(this, "chromosomeLabel", QStringLiteral("chr00"));
    addRow(verticalLayout, "horizontalLayout_2", chromosomeCaption, chromosomeLabel);

    QLabel* positionCaption = createCaptionLabel(this, "label", tr("Position:"));
    positionLabel = createValueLabel(this, "positionLabel", QStringLiteral("000000000"));
    addRow(verticalLayout, "horizontalLayout", positionCaption, positionLabel);

    QLabel* overviewCaption = createCaptionLabel(this, "label_3", tr("Sequence Region Overview:"));
    verticalLayout->addWidget(overviewCaption);
}

void GeneralInformationSection::setChromosome(const QString& name) {
    chromosomeLabel->setText(name);
}

void GeneralInformationSection::setPosition(qint64 position) {
    positionLabel->setText(groupedNumber(position));
}

void GeneralInformationSection::addOverview(QWidget* overview) {
    verticalLayout->addWidget(overview);
}

} // namespace SingleSnpReportNS
} // namespace Gix
