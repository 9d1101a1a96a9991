#pragma once

namespace Gix {

// The keys of a gene record as the annotation readers store it in a genome
// database's feature store: the gene feature (one transcript) carries them,
// its coding region is the child feature whose key kName has the value
// kCodingRegionName. Databases keep these words, so they never change.
namespace GeneRecordKeys {

// The record's name: the gene format's GN; the transcript id of a GTF,
// GFF3 or BED transcript.
inline constexpr char kName[] = "name";
// The gene format's description (DE); for a GTF, GFF3 or BED transcript, the
// name of its gene.
inline constexpr char kNote[] = "note";
// The gene format's AC; a GTF or GFF3 gene id.
inline constexpr char kAccession[] = "accession";
// The name of the transcript's gene, where the reader knows one: it tells a
// note that names the gene from a description.
inline constexpr char kGene[] = "gene";
// The transcript's type as its file gives it ("protein_coding",
// "retained_intron").
inline constexpr char kType[] = "type";
// Of the coding region: the phase of each of its segments (its part in
// each exon), 5' to 3' on the strand, a digit "0", "1" or "2" each ("021").
// Readers that give phases (GTF, GFF3) store it; a coding region without
// it (BED, the gene format, databases made before phases were kept) starts
// in frame 0 at its 5' end.
inline constexpr char kPhases[] = "phase";
// The value of kName that marks the coding region among a gene's children.
inline constexpr char kCodingRegionName[] = "CDS";

} // namespace GeneRecordKeys

} // namespace Gix
