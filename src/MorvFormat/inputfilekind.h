#pragma once

#include <QString>

namespace Gix {

// What a file handed to the program (on the command line, dropped on a
// window, chosen as SNP input) is for.
enum class InputFileKind { Unknown, Session, GenomeDatabase, Fasta, Annotation, Vcf, SimpleSnp };

// Tells the kind from the file's first kInputKindHeadBytes (decompressed for
// a ".gz" name, through the IO adapter registry) and, where those tell
// nothing, from its name:
// - "SQLite format 3\0": Session for ".morvs", GenomeDatabase for ".morvdb",
//   Unknown for any other name, since only the storage layer can read the
//   marker that tells the two apart.
// - Other bytes that are not text (control bytes, a gzip member under a name
//   without ".gz"): Unknown, as no reader of ours would take them.
// - '>' first (after blank lines): Fasta. "##fileformat=VCF" first: Vcf.
//   GTF, GFF3 and gene format heads: Annotation; BED only with twelve
//   columns, since BED3 to BED11 lines look like Simple SNP lines.
// - Nothing recognised (or an empty file): the name, ignoring case and a
//   ".gz": .fa, .fasta, .fna → Fasta; .gtf, .gff, .gff3, .bed, .gene →
//   Annotation; .vcf → Vcf; .morvs → Session; .morvdb → GenomeDatabase.
// - Any other non-empty text file: SimpleSnp, the format without a mark of
//   its own. An empty file of another name, or one that cannot be read
//   (missing, a folder, no permission): Unknown.
// Reads a few KB on the calling thread; never fails otherwise.
InputFileKind guessInputFileKind(const QString& path);

// The bytes guessInputFileKind reads.
constexpr int kInputKindHeadBytes = 4096;

} // namespace Gix
