#include "MorvFormat/variantlistwriter.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

namespace {

QString orDot(const QString& text) {
    return text.isEmpty() ? QStringLiteral(".") : text;
}

} // namespace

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
        return contigs;
    }
    for (const GixDataId& id : genome->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os)) {
        const GixSequence sequence = genome->getSequenceDbi()->getSequenceObject(id, os);
        if (os.hasError()) {
            break;
        }
        contigs.append({sequence.name, sequence.length});
    }
    return contigs;
}

bool VariantListWriter::isValidContigName(const QString& name) {
    static const QRegularExpression contigId(
        QStringLiteral("^[0-9A-Za-z!#$%&+./:;?@^_|~\\-\\x{80}-\\x{10FFFF}][0-9A-Za-z!#$%&*+./:;=?@^_|~\\-\\x{80}-\\x{10FFFF}]*$"));
    return contigId.match(name).hasMatch();
}

bool VariantListWriter::isReadableVcfChromosome(const QString& name) {
    return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('<') || c == QLatin1Char('>') || c.isSpace();
    });
}

bool VariantListWriter::checkVcfChromosomes(const QList<Contig>& genome, const QStringList& written, GixOpStatus& os) {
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

void VariantListWriter::writeHeader(const QList<Contig>& contigs) {
    switch (format) {
    case Format::Tsv:
        // Written from the variant columns, which this layer does not know.
        break;
    case Format::Vcf:
        out << "##fileformat=VCFv4.2\n";
        for (const Contig& contig : contigs) {
            if (!isValidContigName(contig.name)) {
                continue;
            }
            out << "##contig=<ID=" << contig.name << ",length=" << contig.length << ">\n";
        }
        out << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
        break;
    case Format::Bed:
        break;
    }
}

void VariantListWriter::write(const QString& chromosome, const GixVariant& variant) {
    const QString ref = alleleText(variant.refData);
    switch (format) {
    case Format::Tsv:
        break;
    case Format::Vcf:
        out << chromosome << '\t' << variant.startPos << '\t' << orDot(variant.publicId) << '\t' << orDot(ref) << '\t'
            << orDot(alleleText(variant.obsData)) << "\t.\t.\t.\n";
        break;
    case Format::Bed: {
        const qint64 start = variant.startPos - 1;
        const qint64 end = variant.endPos > 0 ? variant.endPos : start + std::max<qint64>(1, ref.size());
        out << chromosome << '\t' << start << '\t' << end << '\t' << orDot(variant.publicId) << '\n';
        break;
    }
    }
}

} // namespace Gix
