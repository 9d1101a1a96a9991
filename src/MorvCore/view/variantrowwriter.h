#pragma once

#include <QList>
#include <QTextStream>

#include "MorvCore/view/variantcolumns.h"
#include "MorvFormat/variantlistwriter.h"

namespace Gix {

struct VariantRow;

// Writes a view's rows as VariantListWriter does, a TSV listing under the
// columns it is given: the header line their ids, a line per row their
// texts, tab-separated, as they are. Without columns, those of
// VariantColumns::listingColumns(). VCF and BED are VariantListWriter's own.
class VariantRowWriter {
public:
    // `out` is not owned and must outlive the writer.
    VariantRowWriter(VariantListWriter::Format format, QTextStream& out,
                     const QList<VariantColumn>& columns = QList<VariantColumn>());

    // As VariantListWriter::writeHeader().
    void writeHeader(const QList<VariantListWriter::Contig>& contigs);
    void write(const VariantRow& row);
    // Whether the stream stopped taking text: what follows would be lost.
    bool hasFailed() const { return listWriter.hasFailed(); }
    // What the rows written must have been read with.
    VariantRecordPart reads() const;

private:
    VariantListWriter::Format format;
    QTextStream& out;
    VariantListWriter listWriter;
    QList<VariantColumn> tsvColumns;
};

} // namespace Gix
