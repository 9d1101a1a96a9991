#include "MorvGui/singlesnpreportgenesection.h"

#include <QGridLayout>
#include <QLabel>

#include "MorvCore/filters/geneinfo.h"
#include "MorvGui/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

QLabel* addCaption(QWidget* parent, QGridLayout* grid, int row, const char* objectName, const QString& text) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QLatin1String(objectName));
    applyCaptionStyle(caption);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(caption, row, 0);
    return caption;
}

QLabel* addValue(QWidget* parent, QGridLayout* grid, int row, const char* objectName, const QString& text) {
    auto* value = new QLabel(parent);
    value->setObjectName(QLatin1String(objectName));
    applyValueStyle(value);
    value->setText(text);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

GeneSection::GeneSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportGeneSection"));
    resize(696, 75);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    QLabel* nameCaption = addCaption(this, grid, 0, "label_5", tr("Name:"));
    nameCaption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    geneNameLabel = addValue(this, grid, 0, "geneNameLabel", QStringLiteral("ACCESSION (name.1)"));

    addCaption(this, grid, 1, "label_6", tr("Description:"));
    descriptionLabel =
        addValue(this, grid, 1, "descriptionLabel", QStringLiteral("The quick brown fox jumps over lazy dogs."));

    addCaption(this, grid, 2, "label_7", tr("RefSeq\nSummary:"));
    refSeqSummaryLabel = addValue(this, grid, 2, "refSeqSummaryLabel", placeholderParagraph());
    refSeqSummaryLabel->setWordWrap(true);
}

void GeneSection::setGene(const GeneInfo& gene) {
    geneNameLabel->setText(displayName(gene));
    descriptionLabel->setText(gene.note);
}

QString GeneSection::displayName(const GeneInfo& gene) {
    return gene.accession + QStringLiteral(" (") + gene.name + QLatin1Char(')');
}

} // namespace SingleSnpReportNS
} // namespace Gix
