#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace Gix {

class GixDbi;
class GixOpStatus;
class GixVariant;

// Writes a list of SNPs, one chromosome's after another in the order given,
// as text another tool reads:
//   TSV  the navigator's columns, which VariantRowWriter writes: this writer
//        writes nothing for it;
//   VCF  VCF 4.2: "##fileformat=VCFv4.2", a "##contig" line per chromosome
//        of the genome with its length, the column line, and per SNP CHROM POS
//        ID REF ALT with "." for QUAL FILTER INFO and for what Morv holds no
//        value of;
//   BED  per SNP the chromosome, the 0-based start, the end (the span of the
//        REF, at least one base; a record's own end where it has one) and the
//        id as name.
// The command line and the navigator's export share it (through
// VariantRowWriter), so both write the same bytes for the same rows.
class VariantListWriter {
public:
    enum class Format { Tsv, Vcf, Bed };

    struct Contig {
        QString name;
        qint64 length = 0;
    };

    // "tsv", "vcf" or "bed"; false for another word.
    static bool parseFormat(const QString& word, Format& format);
    // The chromosomes of a genome database (not owned; null gives none) with
    // their lengths, in its order.
    static QList<Contig> genomeContigs(GixDbi* genome, GixOpStatus& os);

    // Whether VCF 4.3 allows `name` as a contig ID: none of white space,
    // commas, angle and square brackets, quotes, backslashes, nor '*' or '='
    // first. The header names only such chromosomes.
    static bool isValidContigName(const QString& name);
    // Whether a VCF reader can take `name` as a record's CHROM at all: VCF
    // readers (bcftools among them) refuse a comma or an angle bracket there,
    // and white space breaks the columns. A name that is readable but no
    // valid contig ID has records and no ##contig line.
    static bool isReadableVcfChromosome(const QString& name);
    // Before a VCF is written: an error on `os` when one of the `written`
    // chromosomes is no readable VCF CHROM, as the file would be unreadable
    // from its first record there, and a warning per genome chromosome that
    // the header cannot name. False on the error.
    [[nodiscard]] static bool checkVcfChromosomes(const QList<Contig>& genome, const QStringList& written,
                                                  GixOpStatus& os);

    // `out` is not owned and must outlive the writer.
    VariantListWriter(Format format, QTextStream& out);

    // The lines before the first SNP; `contigs` are the genome's chromosomes
    // in its order, which VCF names where isValidContigName allows.
    void writeHeader(const QList<Contig>& contigs);
    void write(const QString& chromosome, const GixVariant& variant);
    // Whether the stream stopped taking text: what follows would be lost, so
    // a listing stops there.
    bool hasFailed() const { return out.status() == QTextStream::WriteFailed; }

private:
    Format format;
    QTextStream& out;
};

} // namespace Gix
