/*
 * Shows one gene as three caption and value rows: name, description and summary. The constructor
 * fills the rows with placeholders, and setGene replaces the first two. displayName is static, so
 * a title can use the same text without a section.
 */
#include "MorvGui/singlesnpreportgenesection.h"

#include <QGridLayout>
#include <QLabel>

#include "MorvCore/filters/geneinfo.h"
#include "MorvGui/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

// Puts `caption`, at its cell's top left, and `value` side by side in `row`.
void addRow(QGridLayout* grid, int row, QLabel* caption, QLabel* value) {
    // The caption is aligned to the top so that it stays level with the first line when its value
    // runs over several.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
}

} // namespace

GeneSection::GeneSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportGeneSection"));
    resize(696, 75);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    QLabel* nameCaption = createCaptionLabel(this, "label_5", tr("Name:"));
    nameCaption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    geneNameLabel = createValueLabel(this, "geneNameLabel", QStringLiteral("ACCESSION (name.1)"));
    addRow(grid, 0, nameCaption, geneNameLabel);

    QLabel* descriptionCaption = createCaptionLabel(this, "label_6", tr("Description:"));
    descriptionLabel = createValueLabel(this, "descriptionLabel", QLatin1String(kPlaceholderSentence));
    addRow(grid, 1, descriptionCaption, descriptionLabel);

    QLabel* summaryCaption = createCaptionLabel(this, "label_7", tr("RefSeq\nSummary:"));
    refSeqSummaryLabel = createValueLabel(this, "refSeqSummaryLabel", placeholderParagraph());
    addRow(grid, 2, summaryCaption, refSeqSummaryLabel);
    // Wrapping lets the long paragraph grow in height, where a single line would force the section
    // wide.
    refSeqSummaryLabel->setWordWrap(true);
}

void GeneSection::setGene(const GeneInfo& gene) {
    geneNameLabel->setText(displayName(gene));
    descriptionLabel->setText(gene.note);
}

QString GeneSection::displayName(const GeneInfo& gene) {
    // Accession "A1" and name "B2" give "A1 (B2)". The brackets are added even when the name is
    // empty, giving "A1 ()".
    return gene.accession + QStringLiteral(" (") + gene.name + QLatin1Char(')');
}

} // namespace SingleSnpReportNS
} // namespace Gix
