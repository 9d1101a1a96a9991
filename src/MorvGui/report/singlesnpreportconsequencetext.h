#pragma once

#include <QString>
#include <QStringList>

namespace Gix {

struct TranscriptConsequence;

namespace SingleSnpReportNS {

// How the report words what an allele does to a transcript.
namespace ConsequenceText {

// "missense_variant (MODERATE): c.1234C>T p.Arg412Cys, codon Cgc/Tgc";
// "upstream_gene_variant (MODIFIER): 1,234 bases upstream"; several terms
// joined as ANN joins them. With `withAllele`, for a variant of several
// alternative alleles, the allele leads: "T: missense_variant ...".
QString line(const TranscriptConsequence& consequence, bool withAllele);
// `line` for a transcript that has no section of its own, naming it:
// "upstream_gene_variant (MODIFIER): c.-120A>G, 120 bases upstream of
// TX.1 (GENE)".
QString nearbyLine(const TranscriptConsequence& consequence, bool withAllele);
// The most severe entry as the report's summary names it:
// "missense_variant (MODERATE) in TX.1 (GENE)", "upstream_gene_variant
// (MODIFIER) of TX.1 (GENE)", "intergenic_variant (MODIFIER) between GENE1
// and GENE2".
QString summary(const TranscriptConsequence& consequence);
// The entry's messages as a reader reads them: "Warning: the transcript's
// coding sequence is incomplete" for WARNING_TRANSCRIPT_INCOMPLETE, and
// any other message's words in plain case.
QStringList messages(const TranscriptConsequence& consequence);
// A message word such as "WARNING_TRANSCRIPT_NO_START_CODON" as such a
// sentence.
QString message(const QString& word);
// "between GENE1 and GENE2" for an intergenic entry's neighbours as ANN
// names them ("GENE1-GENE2", CHR_START and CHR_END at the chromosome's
// ends); the names as they are when they are no pair.
QString neighbours(const TranscriptConsequence& consequence);

} // namespace ConsequenceText

} // namespace SingleSnpReportNS
} // namespace Gix
