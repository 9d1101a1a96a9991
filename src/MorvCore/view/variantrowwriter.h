#pragma once

#include <QList>
#include <QTextStream>

#include "MorvCore/view/variantview.h"
#include "MorvFormat/variantlistwriter.h"

namespace Gix {

class GixDbi;
class GixOpStatus;
class VariantRecordDbi;

// Writes a view's rows as VariantListWriter does, a TSV listing under the
// columns it is given: the header line their ids, a line per row their
// texts, tab-separated, as they are. Without columns, those of
// VariantColumns::listingColumns(). VCF and BED are VariantListWriter's own.
class VariantRowWriter {
public:
    // `out` is not owned and must outlive the writer.
    VariantRowWriter(VariantListWriter::Format format, QTextStream& out,
                     const QList<VariantColumn>& columns = QList<VariantColumn>());

    // VCF written as the session's files had it (VariantListWriter::setVcfFiles),
    // the rows' records read a page of rows at a time, so that write() holds
    // rows until finish(). Errors reading them go on `os`, which must outlive
    // the writer, and so does the warning of files with different samples.
    // Call before writeHeader(); other formats and sessions without records
    // are written as without.
    void keepRecords(GixDbi* sessionDbi, GixOpStatus& os);

    // As VariantListWriter::addInfoField(), for VCF.
    void addInfoField(const QByteArray& headerLine, VariantListWriter::RecordAmendment amend);
    // As VariantListWriter::writeHeader().
    void writeHeader(const QList<VariantListWriter::Contig>& contigs);
    void write(const VariantRow& row);
    // Writes the rows still held; after the last write().
    void finish();
    // Whether the stream stopped taking text: what follows would be lost.
    bool hasFailed() const { return listWriter.hasFailed(); }
    // What the rows written must have been read with.
    VariantRowParts reads() const;

private:
    VariantListWriter::Format format;
    QTextStream& out;
    void writeHeldRows();

    VariantListWriter listWriter;
    QList<VariantColumn> tsvColumns;
    VariantRecordDbi* recordDbi = nullptr;
    GixOpStatus* recordStatus = nullptr;
    QList<VariantRow> heldRows;
};

} // namespace Gix
