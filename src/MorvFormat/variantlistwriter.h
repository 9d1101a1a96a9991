#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

#include "GixCore/dbi/variantrecorddbi.h"
#include "MorvFormat/vcf/vcfheader.h"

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
//        value of; given the files the records came from (setVcfFiles), the
//        header and each record as imported instead (see there);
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

    // VCF as it came from these files (those of a session, in the order
    // imported): the header of the first file that has one, its "##fileformat"
    // line first ("##fileformat=VCFv4.2" when it has none) and then its other
    // "##" lines, the "##INFO", "##FORMAT" and "##FILTER" lines of the other
    // files for ids it lacks, a "##contig" line per genome chromosome it has
    // none for (named as the files name it), and its "#CHROM" line; and each
    // record that has its record with CHROM as its file wrote it and its
    // columns from QUAL on as they came. When the files name different
    // samples, records go out as sites, without FORMAT and samples, with a
    // warning on `os`. Records without a record, or of a format without a
    // site (the simple one), are written as without files, and so is the
    // header when no file has one.
    void setVcfFiles(const QList<GixVariantFile>& files, GixOpStatus& os);
    // Whether the records' samples are written: what to read them with.
    bool writesSamples() const { return withSamples; }

    // Changes a VCF record line, given without its line break, on its way out.
    using RecordAmendment = std::function<void(QByteArray& line)>;
    // Gives every VCF record an INFO field this layer cannot compute (the
    // ANN field of the export): `headerLine`, an "##INFO=<ID=KEY,...>" line,
    // goes right before the column line in place of any line the files have
    // for KEY, and `amend` sets the field on each record line. Call before
    // writeHeader().
    void addInfoField(const QByteArray& headerLine, RecordAmendment amend);

    // The lines before the first SNP; `contigs` are the genome's chromosomes
    // in its order, which VCF names where isValidContigName allows.
    void writeHeader(const QList<Contig>& contigs);
    void write(const QString& chromosome, const GixVariant& variant);
    // As above, with the variant's record (null, or of id 0, for none).
    // Records are gathered as bytes and written to the stream's device a
    // block at a time, past the stream's text conversion: call finish()
    // after the last one.
    void write(const QString& chromosome, const GixVariant& variant, const GixVariantRecord* record);
    // Writes what write() gathered.
    void finish();
    // Whether the stream stopped taking text: what follows would be lost, so
    // a listing stops there.
    bool hasFailed() const { return out.status() == QTextStream::WriteFailed; }

private:
    struct VcfFile {
        GixVariantFile file;
        VcfHeader header;
    };

    void writeFileHeader(const VcfFile& first, const QList<Contig>& contigs);
    // Takes a record line without its line break.
    void appendRecord(QByteArray& line);
    void writePending();

    Format format;
    QTextStream& out;
    QList<GixVariantFile> files;
    QHash<qint64, VcfFile> filesById;
    bool withSamples = true;
    // Record lines not yet written, UTF-8.
    QByteArray pending;
    QByteArray addedInfoLine;
    // The ID addedInfoLine declares.
    QByteArray addedInfoKey;
    RecordAmendment amendRecord;
};

} // namespace Gix
