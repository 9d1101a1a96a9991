#pragma once

#include <QList>
#include <QTextStream>

#include "MorvFormat/variantlistwriter.h"

namespace Gix {

struct VariantColumn;
struct VariantRow;

// Writes a view's rows as VariantListWriter does, the TSV listing's columns
// taken from VariantColumns::tsvColumns(): the header line their ids, a line
// per row their texts, tab-separated, as they are. VCF and BED are
// VariantListWriter's own.
class VariantRowWriter {
public:
    // `out` is not owned and must outlive the writer.
    VariantRowWriter(VariantListWriter::Format format, QTextStream& out);

    // As VariantListWriter::writeHeader().
    void writeHeader(const QList<VariantListWriter::Contig>& contigs);
    void write(const VariantRow& row);
    // Whether the stream stopped taking text: what follows would be lost.
    bool hasFailed() const { return listWriter.hasFailed(); }

private:
    VariantListWriter::Format format;
    QTextStream& out;
    VariantListWriter listWriter;
    QList<const VariantColumn*> tsvColumns;
};

} // namespace Gix
