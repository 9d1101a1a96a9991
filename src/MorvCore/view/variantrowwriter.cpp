/*
 * Writes variant rows as a TSV of chosen columns or, for the other formats, through a
 * VariantListWriter. When keepRecords() has found stored records for a VCF, write() holds rows
 * back and writeHeldRows() reads their records a page at a time; otherwise each row goes out at
 * once. Call keepRecords() before the first row, and finish() after the last to write the final,
 * partly filled page.
 */
#include "MorvCore/view/variantrowwriter.h"

#include <algorithm>
#include <utility>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

namespace {

// Rows held for one read of their records: with thousands of samples a
// record is kilobytes.
constexpr qsizetype kRecordPage = 1000;

// Copies the descriptors, so the writer owns its columns whether they are these defaults or the
// caller's.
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

VariantRowParts VariantRowWriter::reads() const {
    // Only TSV cells read from the row itself; records kept for a VCF are fetched here by id, so
    // the caller need not load them.
    if (format != VariantListWriter::Format::Tsv) {
        return VariantRowParts();
    }
    VariantRowParts most;
    for (const VariantColumn& column : tsvColumns) {
        most = most | column.reads;
    }
    return most;
}

void VariantRowWriter::keepRecords(GixDbi* sessionDbi, GixOpStatus& os) {
    VariantRecordDbi* records = sessionDbi == nullptr ? nullptr : sessionDbi->getVariantRecordDbi();
    // Leaving early keeps `recordDbi` null, and write() then passes rows on without records.
    if (format != VariantListWriter::Format::Vcf || records == nullptr || !records->hasRecords(os)) {
        return;
    }
    const QList<GixVariantFile> files = records->getFiles(os);
    if (os.isCanceledOrFailed() || files.isEmpty()) {
        return;
    }
    listWriter.setVcfFiles(files, os);
    recordDbi = records;
    // Both pointers are kept until finish(), so the session dbi and `os` must outlive the writing.
    recordStatus = &os;
}

void VariantRowWriter::addInfoField(const QByteArray& headerLine, VariantListWriter::RecordAmendment amend) {
    listWriter.addInfoField(headerLine, std::move(amend));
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
    if (recordDbi != nullptr) {
        heldRows.append(row);
        // With 2500 rows, pages are written at the 1000th and 2000th row, and finish() writes the
        // last 500.
        if (heldRows.size() >= kRecordPage) {
            writeHeldRows();
        }
        return;
    }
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

void VariantRowWriter::finish() {
    writeHeldRows();
    listWriter.finish();
}

void VariantRowWriter::writeHeldRows() {
    // Returning here also keeps finish() from using `recordStatus` when no records are kept and it
    // is unset.
    if (heldRows.isEmpty()) {
        return;
    }
    QList<qint64> ids;
    ids.reserve(heldRows.size());
    for (const VariantRow& row : std::as_const(heldRows)) {
        ids.append(row.variant.recordId);
    }
    const QList<GixVariantRecord> records =
        recordStatus->isCanceledOrFailed() ? QList<GixVariantRecord>()
                                           : recordDbi->getRecords(ids, listWriter.writesSamples(), *recordStatus);
    // A failed read writes nothing more: the file will not be kept.
    if (records.size() == heldRows.size()) {
        for (qsizetype index = 0; index < heldRows.size(); index++) {
            listWriter.write(heldRows.at(index).chromosome, heldRows.at(index).variant, &records.at(index));
        }
    }
    // Cleared after a failure too, so later rows do not pile up beyond a page.
    heldRows.clear();
}

} // namespace Gix
