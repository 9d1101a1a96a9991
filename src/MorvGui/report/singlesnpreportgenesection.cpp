/*
 * Shows one transcript as a grid of captions and values. setGene() writes the rows that the
 * annotation can fill, closing with the SNP's place in the transcript, and setConsequences() adds
 * what the alleles do to it, in words taken from ConsequenceText. Both add rows and replace none,
 * so each belongs to a single call per section.
 */
#include "MorvGui/report/singlesnpreportgenesection.h"

#include <QGridLayout>
#include <QLabel>

#include "MorvCore/genes/geneinfo.h"
#include "MorvGui/report/singlesnpreportconsequencetext.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

GeneSection::GeneSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportGeneSection"));
    grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // The value column takes the spare width, so the captions stay together on the left.
    grid->setColumnStretch(1, 1);
}

void GeneSection::setGene(const GeneInfo& gene, qint64 snpPosition) {
    // Rows that may lack a value go through this check; strand, span and SNP location are added
    // without it.
    const auto addIfAny = [this](const char* valueName, const QString& caption, const QString& value) {
        if (!value.isEmpty()) {
            addValueRow(grid, valueName, caption, value);
        }
    };
    addIfAny("geneNameLabel", tr("Name:"), gene.name);
    addIfAny("geneLabel", tr("Gene:"), gene.geneName);
    addIfAny("accessionLabel", tr("Accession:"), gene.accession);
    // A transcript's note repeats its gene's name; it describes nothing.
    addIfAny("descriptionLabel", tr("Description:"), gene.note == gene.geneName ? QString() : gene.note);
    addIfAny("typeLabel", tr("Type:"), gene.type);
    addValueRow(grid, "strandLabel", tr("Strand:"),
                gene.strand == GixStrand::Complementary ? tr("reverse (\u2212)") : tr("forward (+)"));
    // The exon count is appended to the span only if exons are known, for example ", 1 exon" or ",
    // 4 exons".
    QString span = spanText(gene.region);
    if (!gene.exons.isEmpty()) {
        span += gene.exons.size() == 1 ? tr(", 1 exon") : tr(", %1 exons").arg(gene.exons.size());
    }
    addValueRow(grid, "spanLabel", tr("Span:"), span);
    if (gene.hasCodingRegion()) {
        addValueRow(grid, "codingRegionLabel", tr("Coding region:"), spanText(gene.codingRegion));
    }
    addValueRow(grid, "locationLabel", tr("SNP location:"), describePlace(gene.placeAt(snpPosition)));
}

void GeneSection::setConsequences(const VariantConsequences& consequences, bool severalAlleles) {
    if (consequences.isEmpty()) {
        return;
    }
    QStringList lines;
    // Notes are gathered over all entries and kept once, in the order first met: two alleles with
    // the same warning about their transcript give two lines but one note.
    QStringList notes;
    for (const TranscriptConsequence& consequence : consequences) {
        lines.append(ConsequenceText::line(consequence, severalAlleles));
        for (const QString& note : ConsequenceText::messages(consequence)) {
            if (!notes.contains(note)) {
                notes.append(note);
            }
        }
    }
    addValueRow(grid, "consequenceLabel", tr("Consequence:"), lines.join(QLatin1Char('\n')));
    if (!notes.isEmpty()) {
        addValueRow(grid, "consequenceNotesLabel", tr("Notes:"), notes.join(QLatin1Char('\n')));
    }
}

QString GeneSection::displayName(const GeneInfo& gene) {
    // Without an accession there is nothing to put in front, and the name stands without brackets.
    if (gene.accession.isEmpty()) {
        return gene.name;
    }
    return gene.accession + QStringLiteral(" (") + gene.name + QLatin1Char(')');
}

} // namespace SingleSnpReportNS
} // namespace Gix
