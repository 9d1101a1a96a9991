#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "MorvCore/consequence/consequenceterm.h"

namespace Gix {

// What one alternative allele of a variant does to one transcript (or, for
// an intergenic variant, to the stretch between genes): one entry of the
// ANN field, which has a field for each member but `terms` (its Annotation,
// joined by '&'), `codonChange` and `aminoAcidChange`.
struct TranscriptConsequence {
    // 0-based index into the variant's alternative alleles.
    int alleleIndex = 0;
    // ANN's Allele: the alternative allele as it is written there.
    QByteArray allele;
    // Most severe first; never empty.
    QList<ConsequenceTerm> terms;
    // Of the most severe term.
    Impact impact = Impact::Modifier;

    QString geneName;
    QString geneId;
    // "transcript"; "intergenic_region" for an intergenic variant.
    QString featureType;
    // The transcript's id; for an intergenic variant, the neighbouring
    // genes as ANN names them ("GENE1-GENE2"), or empty.
    QString featureId;
    // The transcript's type as its file gives it; empty when none.
    QString biotype;
    // The exon (or intron) of the variant, 1-based from the 5' end, and how
    // many there are; 0 where neither applies.
    int rank = 0;
    int rankCount = 0;
    // "c.1234C>T", "c.123+5G>A", "n.76A>G"; empty where there is none.
    QString hgvsC;
    // "p.Arg412Cys", "p.Gly12=", "p.Trp45*", "p.Leu7fs"; empty outside
    // the coding sequence.
    QString hgvsP;
    // 1-based positions and lengths on the cDNA, the CDS and the protein;
    // 0 where a position does not apply.
    qint64 cdnaPosition = 0;
    qint64 cdnaLength = 0;
    qint64 cdsPosition = 0;
    qint64 cdsLength = 0;
    qint64 proteinPosition = 0;
    qint64 proteinLength = 0;
    // Bases to the transcript for upstream and downstream variants (and to
    // the nearest splice site in an intron, as ANN has it); -1 for none.
    qint64 distance = -1;
    // ANN's ERRORS / WARNINGS / INFO: "WARNING_TRANSCRIPT_INCOMPLETE",
    // "WARNING_TRANSCRIPT_NO_START_CODON", ...
    QStringList messages;
    // "Cgc/Tgc": the codons with the changed bases in upper case; empty
    // outside the coding sequence.
    QString codonChange;
    // "R/C", "G", "*/W"; empty outside the coding sequence.
    QString aminoAcidChange;
};

// A variant's consequences, every allele and transcript, in ANN's order:
// by allele, then most severe first.
using VariantConsequences = QList<TranscriptConsequence>;

// The most severe of `consequences`: its first term, gene and impact; null
// for an empty list.
const TranscriptConsequence* mostSevere(const VariantConsequences& consequences);

} // namespace Gix
