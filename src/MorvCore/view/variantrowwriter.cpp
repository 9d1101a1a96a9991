#include "MorvCore/view/variantrowwriter.h"

#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

VariantRowWriter::VariantRowWriter(VariantListWriter::Format format, QTextStream& out)
    : format(format), out(out), listWriter(format, out), tsvColumns(VariantColumns::tsvColumns()) {
}

void VariantRowWriter::writeHeader(const QList<VariantListWriter::Contig>& contigs) {
    if (format != VariantListWriter::Format::Tsv) {
        listWriter.writeHeader(contigs);
        return;
    }
    for (qsizetype index = 0; index < tsvColumns.size(); index++) {
        out << (index == 0 ? "" : "\t") << tsvColumns.at(index)->id;
    }
    out << '\n';
}

void VariantRowWriter::write(const VariantRow& row) {
    if (format != VariantListWriter::Format::Tsv) {
        listWriter.write(row.chromosome, row.variant);
        return;
    }
    for (qsizetype index = 0; index < tsvColumns.size(); index++) {
        if (index > 0) {
            out << '\t';
        }
        out << tsvColumns.at(index)->text(row);
    }
    out << '\n';
}

} // namespace Gix
