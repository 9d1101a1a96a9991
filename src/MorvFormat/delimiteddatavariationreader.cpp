#include "MorvFormat/delimiteddatavariationreader.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <algorithm>
#include <memory>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/filenamingstatus.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/variantgenomecheck.h"

namespace Gix {

namespace {

constexpr int kLineBufferSize = 4096;
constexpr int kMaxReadBytes = kLineBufferSize - 1;

enum class LineResult { Line, End, TooLong, ReadError };

QString lineTooLong() {
    return QCoreApplication::translate("Format10N", "Line is too long");
}

// A text that is no number is a damaged line: stored as position 0 it would
// put a variant at a wrong place. A number outside the chromosome is the
// genome check's to judge.
bool parsePosition(const QByteArray& text, qint64& position) {
    bool ok = false;
    position = text.toLongLong(&ok);
    return ok;
}

// Splits at every delimiter, or at every single white-space byte when there
// is none; empty columns are kept, so a doubled separator shifts the rest.
// The columns after `columnCount` are left unsplit in one more element.
QList<QByteArray> splitColumns(const QByteArray& line, const QByteArray& delimiter, int columnCount) {
    QList<QByteArray> result;
    result.reserve(columnCount + 1);
    int columnStart = 0;
    if (!delimiter.isEmpty()) {
        for (int at = line.indexOf(delimiter); at >= 0 && result.size() < columnCount;
             at = line.indexOf(delimiter, columnStart)) {
            result.append(line.mid(columnStart, at - columnStart));
            columnStart = at + static_cast<int>(delimiter.size());
        }
    } else {
        const TerminatorSet& whitespace = TerminatorSets::whitespace();
        for (int i = 0; i < line.size() && result.size() < columnCount; i++) {
            if (whitespace.test(static_cast<unsigned char>(line.at(i)))) {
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
// A last line without a line break is a line too. `lineFeeds` grows by the
// line feeds consumed, those of blank lines after the line included.
LineResult readLine(IOAdapter* adapter, const QByteArray& delimiter, int highestColumn, QByteArray& line,
                    qint64& lineFeeds) {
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
        lineFeeds += std::count(buffer, buffer + length, '\n');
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
        lineFeeds += std::count(buffer, buffer + length, '\n');
        lineComplete = lineBreakFound || length == 0;
    }
    return line.isEmpty() ? LineResult::End : LineResult::Line;
}

// Writes the variants of one file into one track per sequence as they are
// read, a batch at a time: memory stays flat in the size of the file. A
// track, with its "initial_track" row, is made at the first variant of its
// sequence, so tracks come in the order their sequences first appear.
class TrackWriter {
public:
    static constexpr int kBatchSize = 10000;

    TrackWriter(GixVariantDbi* variantDbi, FilterTableDbi* filterTableDbi)
        : variantDbi(variantDbi), filterTableDbi(filterTableDbi) {
    }

    // Variants already written to the sequence's track, or about to be.
    qint64 countOf(const GixDataId& sequenceId) const { return counts.value(sequenceId); }

    void add(const GixDataId& sequenceId, const GixVariant& variant, GixOpStatus& os) {
        if (sequenceId != batchSequence || batch.size() >= kBatchSize) {
            flush(os);
            batchSequence = sequenceId;
        }
        batch.append(variant);
        counts[sequenceId]++;
    }

    void flush(GixOpStatus& os) {
        if (batch.isEmpty() || os.isCanceledOrFailed()) {
            batch.clear();
            return;
        }
        auto track = tracks.find(batchSequence);
        if (track == tracks.end()) {
            GixVariantTrack created;
            created.sequence = batchSequence;
            BufferedDbiIterator<GixVariant> none{QList<GixVariant>()};
            variantDbi->createVariantTrack(created, none, QString(), os);
            filterTableDbi->addFilteredTrack(
                FilteredVariantTrack(created.id, FilteredVariantTrack::initialTrackFilter()), os);
            if (os.isCanceledOrFailed()) {
                return;
            }
            track = tracks.insert(batchSequence, created);
        }
        BufferedDbiIterator<GixVariant> variants(batch);
        variantDbi->addVariantsToTrack(*track, variants, os);
        batch.clear();
    }

private:
    GixVariantDbi* variantDbi;
    FilterTableDbi* filterTableDbi;
    QHash<GixDataId, GixVariantTrack> tracks;
    QHash<GixDataId, qint64> counts;
    GixDataId batchSequence;
    QList<GixVariant> batch;
};

} // namespace

void DelimitedDataVariationReader::readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi,
                                                GixOpStatus& os) {
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), );
    RECOVERY_CHECK(sessionDbi->getVariantDbi() != nullptr, QStringLiteral("Variant DBI is NULL!"), );
    RECOVERY_CHECK(sessionDbi->getFilterTableDbi() != nullptr, QStringLiteral("FilteredTable DBI is NULL!"), );
    RECOVERY_CHECK(genomeDbi != nullptr, QStringLiteral("Database DBI is NULL!"), );
    RECOVERY_CHECK(adapter->isOpen(), QStringLiteral("IO adapter is not open %1").arg(adapter->urlText()), );

    ChromosomeNameResolver chromosomes(genomeDbi, os);
    if (os.isCanceledOrFailed()) {
        return;
    }
    VariantGenomeCheck genomeCheck(genomeDbi->getSequenceDbi(),
                                   std::find(columns.cbegin(), columns.cend(), VariationColumnRole::EndPosition) !=
                                       columns.cend());
    // The whole file or nothing of it, also on a cancel. A failed write (a
    // full disk, most likely at the commit) names the session file, not the
    // SNP file being read.
    FileNamingStatus stored(os, sessionDbi->getDbiId());
    const std::unique_ptr<GixDbiTransaction> transaction = sessionDbi->startTransaction(stored);
    TrackWriter writer(sessionDbi->getVariantDbi(), sessionDbi->getFilterTableDbi());
    QByteArray lastChromosome;
    ChromosomeNameResolver::Chromosome lastSequence;
    QByteArray line;
    qint64 lineFeeds = 0;
    bool variantLineSeen = false;
    bool chromosomeMatched = false;
    bool variantStored = false;
    // The progress asks the file for its size: once per line would cost more
    // than the line.
    constexpr int kLinesPerProgress = 4096;
    for (qint64 lineNumber = 0;; lineNumber++) {
        if (lineNumber % kLinesPerProgress == 0) {
            os.setProgress(adapter->progressPercent());
        }
        const qint64 fileLine = lineFeeds + 1;
        const LineResult result = readLine(adapter, delimiter, highestColumn, line, lineFeeds);
        if (result == LineResult::ReadError) {
            os.setError(adapter->getReadError());
            return;
        }
        if (result == LineResult::TooLong) {
            IOAdapterUtils::setLineError(adapter, fileLine, lineTooLong(), os);
            return;
        }
        if (result == LineResult::End) {
            break;
        }
        if (IOAdapterUtils::holdsBinaryData(line.constData(), line.size())) {
            IOAdapterUtils::setLineError(adapter, fileLine,
                                         QCoreApplication::translate("Format10N", "Binary data where text is expected"), os);
            return;
        }
        if (line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> parts = splitColumns(line, delimiter, highestColumn + 1);
        if (parts.size() <= highestColumn) {
            continue;
        }
        variantLineSeen = true;
        // Reported once the chromosome is known: a line of an unknown one is
        // skipped whatever it holds, as a header line without '#' may be.
        const QByteArray* badPosition = nullptr;
        GixVariant variant;
        QByteArray chromosome;
        for (auto column = columns.constBegin(); column != columns.constEnd(); ++column) {
            const QByteArray& text = parts.at(column.key());
            switch (column.value()) {
                case VariationColumnRole::StartPosition:
                    if (!parsePosition(text, variant.startPos) && badPosition == nullptr) {
                        badPosition = &text;
                    }
                    break;
                case VariationColumnRole::EndPosition:
                    if (!parsePosition(text, variant.endPos) && badPosition == nullptr) {
                        badPosition = &text;
                    }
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
                    chromosome = text;
                    break;
            }
        }
        // Files list a chromosome's variants together: look up a name only
        // when it changes.
        if (chromosome != lastChromosome) {
            lastSequence = chromosomes.find(QString::fromLatin1(chromosome));
            lastChromosome = chromosome;
        }
        const GixDataId sequenceId = lastSequence.id;
        if (sequenceId.isEmpty()) {
            coreLog.trace(tr("Warning! SNP from %1 doesn't have any chrID and skipped").arg(adapter->urlText()));
            chromosomes.noteSkipped(QString::fromLatin1(chromosome));
            continue;
        }
        chromosomeMatched = true;
        if (badPosition != nullptr) {
            IOAdapterUtils::setLineError(adapter, fileLine,
                                         tr("Invalid position: %1 (a whole number is expected)")
                                             .arg(QString::fromLatin1(*badPosition)),
                                         os);
            return;
        }
        if (!genomeCheck.liesInside(variant, lastSequence, chromosome, fileLine)) {
            continue;
        }
        genomeCheck.compareReference(variant, sequenceId, chromosome, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        variantStored = true;
        if (variant.publicId.isEmpty()) {
            variant.publicId =
                QStringLiteral("chr%1v%2").arg(QString::fromLatin1(chromosome)).arg(writer.countOf(sequenceId) + 1);
        }
        writer.add(sequenceId, variant, stored);
        if (os.isCanceledOrFailed()) {
            return;
        }
    }
    if (os.isCanceledOrFailed()) {
        return;
    }
    // An empty file, or one of comments only, is no SNP file of any use: the
    // session would lack its variants without a word why.
    if (!variantLineSeen) {
        os.setError(tr("SNP file contains no variants: %1").arg(adapter->urlText()));
        return;
    }
    // Nothing stored is no success: the names are from another genome, or
    // another naming, and the user must hear which.
    if (!chromosomeMatched) {
        os.setError(chromosomes.nothingMatchedError(adapter->urlText()));
        return;
    }
    // The same for positions, and for REFs that mostly disagree: the SNPs
    // would be stored at places that do not hold them.
    if (!variantStored) {
        os.setError(genomeCheck.nothingInsideError(adapter->urlText()));
        return;
    }
    if (genomeCheck.looksLikeAnotherAssembly()) {
        os.setError(genomeCheck.anotherAssemblyError(adapter->urlText()));
        return;
    }
    writer.flush(stored);
    if (os.isCanceledOrFailed()) {
        return;
    }
    if (chromosomes.skippedCount() > 0) {
        os.addWarning(chromosomes.skippedWarning(adapter->urlText(), tr("SNP"), tr("SNPs")));
    }
    if (genomeCheck.outsideCount() > 0) {
        os.addWarning(genomeCheck.outsideWarning(adapter->urlText()));
    }
    if (genomeCheck.disagreeingCount() > 0) {
        os.addWarning(genomeCheck.disagreementWarning(adapter->urlText()));
    }
}

} // namespace Gix
