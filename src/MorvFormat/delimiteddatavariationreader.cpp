#include "MorvFormat/delimiteddatavariationreader.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <memory>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"

namespace Gix {

namespace {

constexpr int kLineBufferSize = 4096;
constexpr int kMaxReadBytes = kLineBufferSize - 1;

enum class LineResult { Line, End, TooLong, ReadError };

QString lineTooLong() {
    return QCoreApplication::translate("Format10N", "Line is too long");
}

// Splits at every delimiter, or at every single white-space byte when there
// is none; empty columns are kept, so a doubled separator shifts the rest.
QList<QByteArray> splitColumns(const QByteArray& line, const QByteArray& delimiter) {
    QList<QByteArray> result;
    int columnStart = 0;
    if (!delimiter.isEmpty()) {
        for (int at = line.indexOf(delimiter); at >= 0; at = line.indexOf(delimiter, columnStart)) {
            result.append(line.mid(columnStart, at - columnStart));
            columnStart = at + static_cast<int>(delimiter.size());
        }
    } else {
        for (int i = 0; i < line.size(); i++) {
            if (TerminatorSets::whitespace().test(static_cast<unsigned char>(line.at(i)))) {
                result.append(line.mid(columnStart, i - columnStart));
                columnStart = i + 1;
            }
        }
    }
    result.append(line.mid(columnStart));
    return result;
}

// The index just past the separator that ends column `column`, or -1 when the
// text does not reach it yet.
int endOfColumn(const QByteArray& text, const QByteArray& delimiter, int column) {
    int separators = 0;
    if (!delimiter.isEmpty()) {
        for (int at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, at + delimiter.size())) {
            if (separators++ == column) {
                return at + static_cast<int>(delimiter.size());
            }
        }
        return -1;
    }
    for (int i = 0; i < text.size(); i++) {
        if (TerminatorSets::whitespace().test(static_cast<unsigned char>(text.at(i))) && separators++ == column) {
            return i + 1;
        }
    }
    return -1;
}

} // namespace

DelimitedDataVariationReader::DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns,
                                                           const QByteArray& delimiter, QObject* parent)
    : VariationReader(parent),
      columns(columns),
      delimiter(delimiter),
      highestColumn(columns.isEmpty() ? -1 : columns.lastKey()) {
}

QMap<int, VariationColumnRole> DelimitedDataVariationReader::simpleSnpColumns() {
    return {{0, VariationColumnRole::Chromosome},
            {1, VariationColumnRole::StartPosition},
            {2, VariationColumnRole::EndPosition},
            {3, VariationColumnRole::ReferenceAllele},
            {4, VariationColumnRole::ObservedAllele}};
}

QMap<int, VariationColumnRole> DelimitedDataVariationReader::vcf4Columns() {
    return {{0, VariationColumnRole::Chromosome},
            {1, VariationColumnRole::StartPosition},
            {2, VariationColumnRole::PublicId},
            {3, VariationColumnRole::ReferenceAllele},
            {4, VariationColumnRole::ObservedAllele}};
}

namespace {

// Reads one line with its line-break bytes, or, of a longer line, the part
// up to the end of the last mapped column; the rest of such a line is read
// and dropped, so sample columns of any width never count against the limit.
// A last line without a line break is a line too.
LineResult readLine(IOAdapter* adapter, const QByteArray& delimiter, int highestColumn, QByteArray& line) {
    char buffer[kLineBufferSize];
    line.clear();
    bool lineComplete = false;
    while (!lineComplete) {
        bool lineBreakFound = false;
        const qint64 length =
            adapter->readUntil(buffer, kMaxReadBytes, TerminatorSets::lineBreaks(), TerminatorMode::Include, &lineBreakFound);
        if (adapter->hasReadError()) {
            return LineResult::ReadError;
        }
        if (length == 0) {
            break;
        }
        line.append(buffer, static_cast<int>(length));
        lineComplete = lineBreakFound;
        const int mappedEnd = endOfColumn(line, delimiter, highestColumn);
        if (mappedEnd >= 0) {
            // The mapped columns, without the separator after the last one.
            if (mappedEnd - 1 > DelimitedDataVariationReader::kMaxMappedBytes) {
                return LineResult::TooLong;
            }
            if (!lineComplete) {
                line.truncate(mappedEnd);
            }
            break;
        }
        if (!lineComplete && line.size() > DelimitedDataVariationReader::kMaxMappedBytes) {
            return LineResult::TooLong;
        }
    }
    // The unmapped rest of a long line.
    while (!lineComplete && !line.isEmpty()) {
        bool lineBreakFound = false;
        const qint64 length =
            adapter->readUntil(buffer, kMaxReadBytes, TerminatorSets::lineBreaks(), TerminatorMode::Include, &lineBreakFound);
        if (adapter->hasReadError()) {
            return LineResult::ReadError;
        }
        lineComplete = lineBreakFound || length == 0;
    }
    return line.isEmpty() ? LineResult::End : LineResult::Line;
}

// Resolves chromosome names to sequence ids, once per name: the genome
// database does not change during an import.
class SequenceLookup {
public:
    explicit SequenceLookup(GixObjectDbi* objectDbi)
        : objectDbi(objectDbi) {
    }

    GixDataId find(const QString& name, GixOpStatus& os) {
        const auto known = cache.constFind(name);
        if (known != cache.constEnd()) {
            return known.value();
        }
        std::unique_ptr<GixDbiIterator<GixDataId>> found = objectDbi->getObjectsByVisualName(name, GixDataTypes::Sequence, os);
        const GixDataId id = found != nullptr && found->hasNext() ? found->next() : GixDataId();
        if (!os.isCanceledOrFailed()) {
            cache.insert(name, id);
        }
        return id;
    }

private:
    GixObjectDbi* objectDbi;
    QHash<QString, GixDataId> cache;
};

} // namespace

void DelimitedDataVariationReader::readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi,
                                                GixOpStatus& os) {
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), );
    RECOVERY_CHECK(sessionDbi->getVariantDbi() != nullptr, QStringLiteral("Variant DBI is NULL!"), );
    RECOVERY_CHECK(sessionDbi->getFilterTableDbi() != nullptr, QStringLiteral("FilteredTable DBI is NULL!"), );
    RECOVERY_CHECK(genomeDbi != nullptr, QStringLiteral("Database DBI is NULL!"), );
    RECOVERY_CHECK(adapter->isOpen(), QStringLiteral("IO adapter is not open %1").arg(adapter->urlText()), );

    SequenceLookup lookup(genomeDbi->getObjectDbi());
    QList<GixDataId> sequenceOrder;
    QHash<GixDataId, QList<GixVariant>> variantsBySequence;
    QByteArray line;
    while (true) {
        os.setProgress(adapter->progressPercent());
        const LineResult result = readLine(adapter, delimiter, highestColumn, line);
        if (result == LineResult::ReadError) {
            os.setError(adapter->getReadError());
            return;
        }
        if (result == LineResult::TooLong) {
            os.setError(lineTooLong());
            return;
        }
        if (result == LineResult::End) {
            break;
        }
        if (line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> parts = splitColumns(line, delimiter);
        if (parts.size() <= highestColumn) {
            continue;
        }
        GixVariant variant;
        QString chromosome;
        for (auto column = columns.constBegin(); column != columns.constEnd(); ++column) {
            const QByteArray& text = parts.at(column.key());
            switch (column.value()) {
                case VariationColumnRole::StartPosition:
                    variant.startPos = text.toInt();
                    break;
                case VariationColumnRole::EndPosition:
                    variant.endPos = text.toInt();
                    break;
                case VariationColumnRole::ReferenceAllele:
                    variant.refData = text;
                    break;
                case VariationColumnRole::ObservedAllele:
                    variant.obsData = text;
                    break;
                case VariationColumnRole::PublicId:
                    variant.publicId = QString::fromLatin1(text);
                    break;
                case VariationColumnRole::Chromosome:
                    chromosome = QString::fromLatin1(text);
                    break;
            }
        }
        const GixDataId sequenceId = lookup.find(chromosome, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        if (sequenceId.isEmpty()) {
            coreLog.trace(tr("Warning! SNP from %1 doesn't have any chrID and skipped").arg(adapter->urlText()));
            continue;
        }
        QList<GixVariant>& collected = variantsBySequence[sequenceId];
        if (collected.isEmpty()) {
            sequenceOrder.append(sequenceId);
        }
        if (variant.publicId.isEmpty()) {
            variant.publicId = QStringLiteral("chr%1v%2").arg(chromosome).arg(collected.size() + 1);
        }
        collected.append(variant);
    }

    GixVariantDbi* variantDbi = sessionDbi->getVariantDbi();
    FilterTableDbi* filterTableDbi = sessionDbi->getFilterTableDbi();
    for (const GixDataId& sequenceId : std::as_const(sequenceOrder)) {
        GixVariantTrack track;
        track.sequence = sequenceId;
        BufferedDbiIterator<GixVariant> variants(variantsBySequence.value(sequenceId));
        variantDbi->createVariantTrack(track, variants, QString(), os);
        filterTableDbi->addFilteredTrack(FilteredVariantTrack(track.id, FilteredVariantTrack::initialTrackFilter()), os);
    }
}

} // namespace Gix
