/*
 * Shows the chromosome and position of a SNP as two caption and value rows, with room below for an
 * overview. The constructor lays everything out with sample text, which setChromosome and
 * setPosition replace. addOverview relies on the overview's caption being the last item the
 * constructor adds.
 */
#include "MorvGui/singlesnpreportgeneralinformationsection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "MorvGui/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

QLabel* addCaption(QWidget* parent, QHBoxLayout* row, const char* objectName, const QString& text) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QLatin1String(objectName));
    applyCaptionStyle(caption);
    // The fixed width keeps the caption at its text's size and leaves the rest of the row to the
    // value.
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(caption);
    return caption;
}

QLabel* addValue(QWidget* parent, QHBoxLayout* row, const char* objectName, const QString& text) {
    // The parent is given here because the row joins the section's layout only after its labels
    // are in it.
    auto* value = new QLabel(parent);
    value->setObjectName(QLatin1String(objectName));
    applyValueStyle(value);
    value->setText(text);
    row->addWidget(value);
    return value;
}

} // namespace

GeneralInformationSection::GeneralInformationSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportGeneralInformationSection"));
    resize(864, 65);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* chromosomeRow = new QHBoxLayout();
    chromosomeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    addCaption(this, chromosomeRow, "label_2", tr("Chromosome:"));
    chromosomeLabel = addValue(this, chromosomeRow, "chromosomeLabel", QStringLiteral("chr00"));
    verticalLayout->addLayout(chromosomeRow);

    auto* positionRow = new QHBoxLayout();
    positionRow->setObjectName(QStringLiteral("horizontalLayout"));
    addCaption(this, positionRow, "label", tr("Position:"));
    positionLabel = addValue(this, positionRow, "positionLabel", QStringLiteral("000000000"));
    verticalLayout->addLayout(positionRow);

    auto* overviewCaption = new QLabel(tr("Sequence Region Overview:"), this);
    overviewCaption->setObjectName(QStringLiteral("label_3"));
    applyCaptionStyle(overviewCaption);
    verticalLayout->addWidget(overviewCaption);
}

void GeneralInformationSection::setChromosome(const QString& name) {
    chromosomeLabel->setText(name);
}

void GeneralInformationSection::setPosition(qint64 position) {
    // Written without digit grouping: 12345678 appears as "12345678".
    positionLabel->setText(QString::number(position));
}

void GeneralInformationSection::addOverview(QWidget* overview) {
    // Appends to the end of the layout, so the first overview lands right under its caption and a
    // further one would go below that. The layout also makes the widget a child of this section.
    verticalLayout->addWidget(overview);
}

} // namespace SingleSnpReportNS
} // namespace Gix
