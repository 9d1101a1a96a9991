/*
 * Writes variants as VCF or BED text; for TSV it writes nothing itself. A VCF record that kept its
 * file's columns is rebuilt with them, any other gets the eight fixed columns with QUAL, FILTER
 * and INFO missing. Rebuilt lines gather in `pending` and go straight to the stream's device,
 * while the header and the simple lines go through the stream, so each way empties the other's
 * buffer first to keep the order. setVcfFiles and addInfoField belong before writeHeader, as
 * header and records must agree on samples and the added field. finish() comes last and writes
 * what still waits.
 */
#include "MorvFormat/variantlistwriter.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/vcf/vcfinfofield.h"
#include "MorvFormat/vcf/vcfrecord.h"

namespace Gix {

namespace {

// A "." stands for a missing value; an empty text would leave a column with nothing between its
// tabs.
QString orDot(const QString& text) {
    return text.isEmpty() ? QStringLiteral(".") : text;
}

const QByteArray kFileFormatPrefix("##fileformat=");
// Record lines gathered before a write to the device.
constexpr qsizetype kPendingBytes = 1 << 20;
const QByteArray kColumnLinePrefix("#CHROM");

// The header's lines, without their line breaks.
QList<QByteArray> headerLines(const QByteArray& header) {
    QList<QByteArray> lines = header.split('\n');
    // Also drops the empty piece that split leaves after a final line break.
    lines.removeAll(QByteArray());
    return lines;
}

// "INFO/DP" for "##INFO=<ID=DP,...>", and so for FORMAT, FILTER and contig
// lines; empty for other lines.
QByteArray structuredLineKey(const QByteArray& line) {
    static const QList<QByteArray> kKinds{"INFO", "FORMAT", "FILTER", "contig"};
    for (const QByteArray& kind : kKinds) {
        const QByteArray prefix = "##" + kind + "=<";
        if (!line.startsWith(prefix)) {
            continue;
        }
        // The ID need not be the first attribute; a line without one has no key.
        const qsizetype idStart = line.indexOf("ID=", prefix.size());
        if (idStart < 0) {
            return QByteArray();
        }
        // In "##INFO=<ID=DP,Number=1>" idStart is 8 and idEnd stops at the comma, 13, so mid(11,
        // 2) gives "DP" and the key is "INFO/DP".
        qsizetype idEnd = idStart + 3;
        while (idEnd < line.size() && line.at(idEnd) != ',' && line.at(idEnd) != '>') {
            idEnd++;
        }
        return kind + '/' + line.mid(idStart + 3, idEnd - idStart - 3);
    }
    return QByteArray();
}

} // namespace

// The words are matched with their case, so "VCF" is refused; `format` then keeps its value.
bool VariantListWriter::parseFormat(const QString& word, Format& format) {
    if (word == QLatin1String("tsv")) {
        format = Format::Tsv;
    } else if (word == QLatin1String("vcf")) {
        format = Format::Vcf;
    } else if (word == QLatin1String("bed")) {
        format = Format::Bed;
    } else {
        return false;
    }
    return true;
}

QList<VariantListWriter::Contig> VariantListWriter::genomeContigs(GixDbi* genome, GixOpStatus& os) {
    QList<Contig> contigs;
    if (genome == nullptr) {
        // Without a genome the list is empty, and the header gets no contig lines from it.
        return contigs;
    }
    for (const GixDataId& id : genome->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os)) {
        const GixSequence sequence = genome->getSequenceDbi()->getSequenceObject(id, os);
        // The contigs read before an error are still returned, so `os` tells whether the list is
        // whole.
        if (os.hasError()) {
            break;
        }
        contigs.append({sequence.name, sequence.length});
    }
    return contigs;
}

bool VariantListWriter::isValidContigName(const QString& name) {
    // '*' and '=' may stand anywhere but first: "HLA*01" is valid, "*01" is not. An empty name
    // does not match.
    static const QRegularExpression contigId(
        QStringLiteral("^[0-9A-Za-z!#$%&+./:;?@^_|~\\-\\x{80}-\\x{10FFFF}][0-9A-Za-z!#$%&*+./:;=?@^_|~\\-\\x{80}-\\x{10FFFF}]*$"));
    return contigId.match(name).hasMatch();
}

// Looser than isValidContigName: "*01" passes here, so its records can be written though it gets
// no ##contig line.
bool VariantListWriter::isReadableVcfChromosome(const QString& name) {
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('<') || c == QLatin1Char('>') || c.isSpace();
    });
}

bool VariantListWriter::checkVcfChromosomes(const QList<Contig>& genome, const QStringList& written, GixOpStatus& os) {
    // Names of written records come first, as a bad one would spoil its line's columns and ends
    // the export with an error. A genome name that is no valid contig ID only costs its header
    // line, hence a warning. Empty names are passed over.
    for (const QString& name : written) {
        if (!name.isEmpty() && !isReadableVcfChromosome(name)) {
            os.setError(QCoreApplication::translate("VariantListWriter",
                                                    "Chromosome \"%1\" cannot be written as VCF: a VCF chromosome "
                                                    "name holds no white space, comma or angle bracket")
                            .arg(name));
            return false;
        }
    }
    for (const Contig& contig : genome) {
        if (!isValidContigName(contig.name)) {
            os.addWarning(QCoreApplication::translate("VariantListWriter",
                                                      "Chromosome \"%1\" is no valid VCF contig name; its SNPs are "
                                                      "written without a ##contig line")
                              .arg(contig.name));
        }
    }
    return true;
}

VariantListWriter::VariantListWriter(Format format, QTextStream& out)
    : format(format), out(out) {
}

void VariantListWriter::setVcfFiles(const QList<GixVariantFile>& variantFiles, GixOpStatus& os) {
    files = variantFiles;
    // A second call replaces the files of the first, so the map and withSamples start anew.
    filesById.clear();
    withSamples = true;
    for (const GixVariantFile& file : variantFiles) {
        filesById.insert(file.id, {file, VcfHeader::fromFile(file)});
        // One column line heads the whole output, so sample columns can stay only if every file's
        // samples equal the first file's.
        withSamples = withSamples && file.samples == variantFiles.first().samples;
    }
    if (!withSamples) {
        os.addWarning(QCoreApplication::translate("VariantListWriter",
                                                  "The session's SNP files name different samples: the VCF holds "
                                                  "the sites without FORMAT and samples"));
    }
}

void VariantListWriter::addInfoField(const QByteArray& headerLine, RecordAmendment amend) {
    addedInfoLine = headerLine;
    // The ID is kept apart from the line so that writeFileHeader can find and leave out the files'
    // own declarations of the same field.
    addedInfoKey = VcfInfoField::declaredId(headerLine).toByteArray();
    amendRecord = std::move(amend);
}

void VariantListWriter::writeFileHeader(const VcfFile& first, const QList<Contig>& contigs) {
    const QList<QByteArray> lines = headerLines(first.file.header);
    const auto fileFormat = std::find_if(lines.cbegin(), lines.cend(),
                                         [](const QByteArray& line) { return line.startsWith(kFileFormatPrefix); });
    // The version line has to open a VCF, so it is written ahead of the loop, which then skips it.
    out << (fileFormat != lines.cend() ? *fileFormat : QByteArray("##fileformat=VCFv4.2")) << '\n';
    QSet<QByteArray> declared;
    // The files' own line for the added field gives way to the new one.
    const QByteArray addedKey = "INFO/" + addedInfoKey;
    // Keeps the other files' lines for this field out in the second loop; the first file's lines
    // are not looked up in `declared` and are compared with the key directly.
    if (!addedInfoKey.isEmpty()) {
        declared.insert(addedKey);
    }
    QByteArray columnLine;
    for (const QByteArray& line : lines) {
        // Held back until the end, as further ## lines still have to go above it.
        if (line.startsWith(kColumnLinePrefix)) {
            columnLine = line;
        } else if (line.startsWith("##") && !line.startsWith(kFileFormatPrefix) &&
                   (addedInfoKey.isEmpty() || structuredLineKey(line) != addedKey)) {
            out << line << '\n';
            // A line without a key puts the empty key in, which does no harm: the next loop tests
            // for an empty key before it looks here.
            declared.insert(structuredLineKey(line));
        }
    }
    for (const GixVariantFile& other : std::as_const(files)) {
        for (const QByteArray& line : headerLines(other.header)) {
            const QByteArray key = structuredLineKey(line);
            // Of the other files only INFO, FORMAT and FILTER lines not yet declared are taken;
            // where two files declare one ID, the earlier line stands. Contig lines come from the
            // genome below. The first file is met again here, but its keyed lines are all
            // declared.
            if (key.isEmpty() || key.startsWith("contig/") || declared.contains(key)) {
                continue;
            }
            out << line << '\n';
            declared.insert(key);
        }
    }
    // A record names its chromosome as its file did ("1" for the genome's
    // "chr1"): the contig line names it so too.
    QStringList genomeNames;
    for (const Contig& contig : contigs) {
        genomeNames.append(contig.name);
    }
    QHash<QString, QString> fileNames;
    for (const GixVariantFile& file : std::as_const(files)) {
        for (const QString& name : file.chromosomes) {
            const QString genomeName = ChromosomeNameResolver::nameAmong(name, genomeNames, Qt::CaseSensitive);
            // The first file to name a chromosome decides: with "1" in one file and "chr1" in a
            // later one, the genome's "chr1" is declared as "1". An empty genomeName means that
            // the genome has no such chromosome.
            if (!genomeName.isEmpty() && !fileNames.contains(genomeName)) {
                fileNames.insert(genomeName, name);
            }
        }
    }
    for (const Contig& contig : contigs) {
        const QString name = fileNames.value(contig.name, contig.name);
        // A contig that the first file declared keeps the line it had there.
        if (!isValidContigName(name) || declared.contains("contig/" + name.toUtf8())) {
            continue;
        }
        out << "##contig=<ID=" << name << ",length=" << contig.length << ">\n";
    }
    if (!addedInfoLine.isEmpty()) {
        out << addedInfoLine << '\n';
    }
    // The samples' column line may only stand where the records carry sample columns too, which
    // write() decides by the same withSamples.
    if (withSamples && !columnLine.isEmpty()) {
        out << columnLine << '\n';
    } else {
        out << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
    }
}

void VariantListWriter::writeHeader(const QList<Contig>& contigs) {
    switch (format) {
    case Format::Tsv:
        // Written from the variant columns, which this layer does not know.
        break;
    case Format::Vcf:
        // The first file with a header text leads, and writeFileHeader adds what the others
        // declare. The plain header below serves when none has one.
        for (const GixVariantFile& file : std::as_const(files)) {
            if (!file.header.isEmpty()) {
                writeFileHeader(filesById.value(file.id), contigs);
                return;
            }
        }
        out << "##fileformat=VCFv4.2\n";
        for (const Contig& contig : contigs) {
            if (!isValidContigName(contig.name)) {
                continue;
            }
            out << "##contig=<ID=" << contig.name << ",length=" << contig.length << ">\n";
        }
        if (!addedInfoLine.isEmpty()) {
            out << addedInfoLine << '\n';
        }
        out << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
        break;
    case Format::Bed:
        break;
    }
}

void VariantListWriter::write(const QString& chromosome, const GixVariant& variant, const GixVariantRecord* record) {
    // Without a record, or with one of id 0, this is the end iterator and the simple form is
    // written. The test below relies on it: a file found means that `record` is not null, so its
    // site can be looked at.
    const auto file = record == nullptr || record->id == 0 ? filesById.constEnd() : filesById.constFind(record->file);
    VcfRecord fields;
    // A record of the simple format has no site: it is written as it always
    // was.
    if (format != Format::Vcf || file == filesById.constEnd() || record->site.isEmpty() || !fields.read(*record)) {
        write(chromosome, variant);
        return;
    }
    // The name as the record's file wrote it; an index outside that file's list falls back to
    // `chromosome`.
    const QString written = file->file.chromosomes.value(fields.chromosomeIndex(), chromosome);
    QByteArray line = written.toUtf8();
    line += '\t';
    line += QByteArray::number(variant.startPos);
    line += '\t';
    line += orDot(variant.publicId).toUtf8();
    line += '\t';
    line += orDot(alleleText(variant.refData)).toUtf8();
    line += '\t';
    line += orDot(alleleText(variant.obsData)).toUtf8();
    line += '\t';
    // The first five columns come from the variant, those from QUAL on from the stored record.
    line += fields.vcfColumns(file->header, withSamples);
    appendRecord(line);
}

void VariantListWriter::appendRecord(QByteArray& line) {
    // The amendment sees the line without its line break and changes it in place.
    if (amendRecord) {
        amendRecord(line);
    }
    pending += line;
    pending += '\n';
    if (pending.size() >= kPendingBytes) {
        writePending();
    }
}

void VariantListWriter::finish() {
    // Lines short of kPendingBytes may still be waiting; without this call the end of the output
    // would be missing.
    writePending();
}

void VariantListWriter::writePending() {
    if (pending.isEmpty()) {
        return;
    }
    // A stream that writes to a string has no device, so the bytes go through the stream itself.
    QIODevice* device = out.device();
    if (device == nullptr) {
        out << pending;
    } else {
        // What the stream holds goes first.
        out.flush();
        // The bytes are UTF-8 already and skip the stream's own encoding. A short write is put on
        // the stream's status, where the caller finds it like any other failure; after a failure
        // nothing more is written.
        if (out.status() == QTextStream::Ok && device->write(pending) != pending.size()) {
            out.setStatus(QTextStream::WriteFailed);
        }
    }
    // Resized rather than cleared, so that the buffer's memory serves the next batch.
    pending.resize(0);
}

void VariantListWriter::write(const QString& chromosome, const GixVariant& variant) {
    const QString ref = alleleText(variant.refData);
    if (format == Format::Vcf) {
        QByteArray line = chromosome.toUtf8();
        line += '\t';
        line += QByteArray::number(variant.startPos);
        line += '\t';
        line += orDot(variant.publicId).toUtf8();
        line += '\t';
        line += orDot(ref).toUtf8();
        line += '\t';
        line += orDot(alleleText(variant.obsData)).toUtf8();
        line += "\t.\t.\t.";
        // The simple form gets the added field as well, since the header declares it for the whole
        // file.
        if (amendRecord) {
            amendRecord(line);
        }
        // Rebuilt lines still waiting belong before this one, which goes through the stream.
        writePending();
        out << line << '\n';
        return;
    }
    writePending();
    switch (format) {
    case Format::Tsv:
    // VCF has returned above; the label only completes the switch.
    case Format::Vcf:
        break;
    case Format::Bed: {
        // BED counts from 0 and leaves the end out, so position 100 starts at 99, while an
        // inclusive 1-based end is already the right number. Without an end the REF's length
        // decides: "ACG" at 100 gives 99 to 102, and an empty REF still covers one base, 99 to
        // 100.
        const qint64 start = variant.startPos - 1;
        const qint64 end = variant.endPos > 0 ? variant.endPos : start + std::max<qint64>(1, ref.size());
        out << chromosome << '\t' << start << '\t' << end << '\t' << orDot(variant.publicId) << '\n';
        break;
    }
    }
}

} // namespace Gix
