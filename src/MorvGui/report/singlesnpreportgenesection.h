#pragma once

#include <QWidget>

#include "MorvCore/consequence/transcriptconsequence.h"

class QGridLayout;

namespace Gix {

class GeneInfo;

namespace SingleSnpReportNS {

// One transcript at the SNP, as the annotation describes it, and where the
// SNP lies in it. A row shows only what the annotation holds: a transcript
// without a note has no description row.
class GeneSection : public QWidget {
    Q_OBJECT
public:
    explicit GeneSection(QWidget* parent = nullptr);

    // Fills the rows once; `snpPosition` is the SNP's start.
    void setGene(const GeneInfo& gene, qint64 snpPosition);
    // Adds what the SNP does to the transcript, a line per entry (one per
    // alternative allele), and the entries' messages; nothing for none.
    // With `severalAlleles` each line names its allele.
    void setConsequences(const VariantConsequences& consequences, bool severalAlleles);

    // "accession (name)", as the section's title shows it; the name alone
    // without an accession.
    static QString displayName(const GeneInfo& gene);

private:
    QGridLayout* grid;
};

} // namespace SingleSnpReportNS
} // namespace Gix
