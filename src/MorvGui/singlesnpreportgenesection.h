#pragma once

#include <QWidget>

class QLabel;

namespace Gix {

class GeneInfo;

namespace SingleSnpReportNS {

// One gene at the SNP: its accession and name, its description and a
// summary.
class GeneSection : public QWidget {
    Q_OBJECT
public:
    explicit GeneSection(QWidget* parent = nullptr);

    // Shows "accession (name)" and the gene's note; the summary keeps its
    // placeholder, as the genome database holds no summaries.
    void setGene(const GeneInfo& gene);

    // "accession (name)", as the gene's name label and section title show it.
    static QString displayName(const GeneInfo& gene);

private:
    QLabel* geneNameLabel;
    QLabel* descriptionLabel;
    QLabel* refSeqSummaryLabel;
};

} // namespace SingleSnpReportNS
} // namespace Gix
