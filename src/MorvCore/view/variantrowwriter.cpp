#include "MorvCore/view/variantrowwriter.h"

#include "MorvCore/view/variantview.h"

namespace Gix {

namespace {

QList<VariantColumn> listingColumns() {
    QList<VariantColumn> columns;
    for (const VariantColumn* column : VariantColumns::withoutRecords().listingColumns()) {
        columns.append(*column);
    }
    return columns;
}

} // namespace

VariantRowWriter::VariantRowWriter(VariantListWriter::Format format, QTextStream& out,
                                   const QList<VariantColumn>& columns)
    : format(format), out(out), listWriter(format, out), tsvColumns(columns.isEmpty() ? listingColumns() : columns) {
}

VariantRecordPart VariantRowWriter::reads() const {
    if (format != VariantListWriter::Format::Tsv) {
        return VariantRecordPart::None;
    }
    VariantRecordPart most = VariantRecordPart::None;
    for (const VariantColumn& column : tsvColumns) {
        most = std::max(most, column.reads);
    }
    return most;
}

void VariantRowWriter::writeHeader(const QList<VariantListWriter::Contig>& contigs) {
    if (format != VariantListWriter::Format::Tsv) {
        listWriter.writeHeader(contigs);
        return;
    }
    for (qsizetype index = 0; index < tsvColumns.size(); index++) {
        out << (index == 0 ? "" : "\t") << tsvColumns.at(index).id;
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
        out << tsvColumns.at(index).text(row);
    }
    out << '\n';
}

} // namespace Gix
