#include "MorvFormat/delimiteddatavariationreader.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/filenamingstatus.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/variantgenomecheck.h"
#include "MorvFormat/variationreaderregistry.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"

namespace Gix {

namespace {

// Bytes read at a time; a line may be any number of them.
constexpr qint64 kReadStep = 65536;

enum class LineResult { Line, End, Binary, ReadError };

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
// The columns after `columnCount` are left unsplit in one more element, or,
// given `rest`, there instead, uncopied: valid while `line` is unchanged.
QList<QByteArray> splitColumns(const QByteArray& line, const QByteArray& delimiter, int columnCount,
                               QByteArray* rest = nullptr) {
    QList<QByteArray> result;
    result.reserve(columnCount + 1);
    qsizetype columnStart = 0;
    if (!delimiter.isEmpty()) {
        for (qsizetype at = line.indexOf(delimiter); at >= 0 && result.size() < columnCount;
             at = line.indexOf(delimiter, columnStart)) {
            result.append(line.mid(columnStart, at - columnStart));
            columnStart = at + delimiter.size();
        }
    } else {
        const TerminatorSet& whitespace = TerminatorSets::whitespace();
        for (qsizetype i = 0; i < line.size() && result.size() < columnCount; i++) {
            if (whitespace.test(static_cast<unsigned char>(line.at(i)))) {
                result.append(line.mid(columnStart, i - columnStart));
                columnStart = i + 1;
            }
        }
    }
    if (rest != nullptr) {
        rest->clear();
        if (result.size() == columnCount) {
            *rest = QByteArray::fromRawData(line.constData() + columnStart, line.size() - columnStart);
            return result;
        }
    }
    result.append(line.mid(columnStart));
    return result;
}

bool isBlank(const QByteArray& line) {
    const TerminatorSet& whitespace = TerminatorSets::whitespace();
    return std::all_of(line.cbegin(), line.cend(),
                       [&whitespace](char byte) { return whitespace.test(static_cast<unsigned char>(byte)); });
}

// Some editors begin a UTF-8 file with a byte order mark; read as text it
// would become part of the first chromosome's name. False, with the error on
// `os`, when the file cannot be read.
bool skipByteOrderMark(IOAdapter* adapter, GixOpStatus& os) {
    static const QByteArray kByteOrderMark("\xEF\xBB\xBF");
    char head[3];
    const qint64 length = adapter->readBlock(head, sizeof head);
    if (adapter->hasReadError()) {
        os.setError(adapter->getReadError());
        return false;
    }
    if (length <= 0 || QByteArray::fromRawData(head, length) == kByteOrderMark) {
        return true;
    }
    // Within the adapter's buffer, or its history of a compressed file.
    if (!adapter->skip(-length)) {
        os.setError(QCoreApplication::translate("Format10N", "Cannot read %1").arg(adapter->urlText()));
        return false;
    }
    return true;
}

// UTF-8 text. `valid` is false when some bytes are no UTF-8 (a file in
// another encoding); each of them reads as U+FFFD.
QString decodeUtf8(const QByteArray& bytes, bool& valid) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    valid = !decoder.hasError();
    return text;
}

// The lines of an SNP file, each of any length. A line runs to its line
// break, with the line-break bytes and those of blank lines right after it;
// a last line without a line break gets an LF, so that it reads like the
// others. Unless lines are kept whole, of a line that runs on past its last
// mapped column only the part up to the separator after that column is kept:
// the rest is read and dropped, so columns of any width cost no memory.
class SnpLineReader {
public:
    SnpLineReader(IOAdapter* adapter, const QByteArray& delimiter, int highestColumn, bool wholeLines)
        : adapter(adapter),
          delimiter(delimiter),
          highestColumn(highestColumn),
          wholeLines(wholeLines),
          step(kReadStep, Qt::Uninitialized) {
    }

    LineResult next(QByteArray& line) {
        line.resize(0);
        currentLine = lineFeeds + 1;
        separators = 0;
        scanFrom = 0;
        for (;;) {
            bool lineBreakFound = false;
            qint64 length = 0;
            if (const std::optional<LineResult> failed = readCheckedStep(length, lineBreakFound)) {
                return *failed;
            }
            if (length == 0) {
                break;
            }
            line.append(step.constData(), length);
            if (lineBreakFound) {
                return LineResult::Line;
            }
            const qsizetype mappedEnd = wholeLines ? -1 : findMappedEnd(line);
            if (mappedEnd >= 0) {
                line.truncate(mappedEnd);
                return dropRestOfLine();
            }
        }
        if (line.isEmpty()) {
            return LineResult::End;
        }
        line.append('\n');
        return LineResult::Line;
    }

    // The number of the line `next` read last, from 1.
    qint64 lineNumber() const { return currentLine; }

private:
    qint64 readStep(bool& lineBreakFound) {
        const qint64 length = adapter->readUntil(step.data(), kReadStep, TerminatorSets::lineBreaks(),
                                                 TerminatorMode::Include, &lineBreakFound);
        lineFeeds += std::count(step.constData(), step.constData() + std::max<qint64>(length, 0), '\n');
        return std::max<qint64>(length, 0);
    }

    // A read step, or what ends the line instead: a read error, or bytes
    // that are no text.
    std::optional<LineResult> readCheckedStep(qint64& length, bool& lineBreakFound) {
        length = readStep(lineBreakFound);
        if (adapter->hasReadError()) {
            return LineResult::ReadError;
        }
        if (IOAdapterUtils::holdsBinaryData(step.constData(), length)) {
            return LineResult::Binary;
        }
        return std::nullopt;
    }

    LineResult dropRestOfLine() {
        for (bool lineBreakFound = false; !lineBreakFound;) {
            qint64 length = 0;
            if (const std::optional<LineResult> failed = readCheckedStep(length, lineBreakFound)) {
                return *failed;
            }
            if (length == 0) {
                break;
            }
        }
        return LineResult::Line;
    }

    // The index just past the separator that ends the last mapped column, or
    // -1 while `line` does not reach it. Scans only what was appended since
    // the last call.
    qsizetype findMappedEnd(const QByteArray& line) {
        if (delimiter.isEmpty()) {
            const TerminatorSet& whitespace = TerminatorSets::whitespace();
            while (scanFrom < line.size()) {
                const bool separator = whitespace.test(static_cast<unsigned char>(line.at(scanFrom++)));
                if (separator && separators++ == highestColumn) {
                    return scanFrom;
                }
            }
            return -1;
        }
        for (qsizetype at = line.indexOf(delimiter, scanFrom); at >= 0; at = line.indexOf(delimiter, scanFrom)) {
            scanFrom = at + delimiter.size();
            if (separators++ == highestColumn) {
                return scanFrom;
            }
        }
        // A delimiter of several bytes may be cut by the end of a step.
        scanFrom = std::max(scanFrom, line.size() - delimiter.size() + 1);
        return -1;
    }

    IOAdapter* adapter;
    QByteArray delimiter;
    int highestColumn;
    bool wholeLines;
    QByteArray step;
    qint64 lineFeeds = 0;
    qint64 currentLine = 0;
    int separators = 0;
    qsizetype scanFrom = 0;
};

} // namespace

DelimitedDataVariationReader::DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns,
                                                           const QByteArray& delimiter, ShortLines shortLines,
                                                           QObject* parent)
    : DelimitedDataVariationReader(columns, delimiter, shortLines, Records::KindsOnly, QString(), parent) {
}

DelimitedDataVariationReader::DelimitedDataVariationReader(const QMap<int, VariationColumnRole>& columns,
                                                           const QByteArray& delimiter, ShortLines shortLines,
                                                           Records records, const QString& formatId, QObject* parent)
    : VariationReader(parent),
      columns(columns),
      delimiter(delimiter),
      shortLines(shortLines),
      records(records),
      formatId(formatId),
      highestColumn(columns.isEmpty() ? -1 : columns.lastKey()) {
}

QMap<int, VariationColumnRole> DelimitedDataVariationReader::simpleSnpColumns() {
    return {{0, VariationColumnRole::Chromosome},
            {1, VariationColumnRole::StartPosition},
            {2, VariationColumnRole::EndPosition},
            {3, VariationColumnRole::ReferenceAllele},
            {4, VariationColumnRole::ObservedAllele}};
}

std::unique_ptr<DelimitedDataVariationReader> DelimitedDataVariationReader::createSimpleSnpReader() {
    return std::make_unique<DelimitedDataVariationReader>(simpleSnpColumns(), QByteArray(), ShortLines::Skipped,
                                                          Records::KindsOnly,
                                                          QLatin1String(VariationReaderRegistry::kSimpleSnpFormat));
}

QMap<int, VariationColumnRole> DelimitedDataVariationReader::vcf4Columns() {
    return {{0, VariationColumnRole::Chromosome},
            {1, VariationColumnRole::StartPosition},
            {2, VariationColumnRole::PublicId},
            {3, VariationColumnRole::ReferenceAllele},
            {4, VariationColumnRole::ObservedAllele}};
}

std::unique_ptr<DelimitedDataVariationReader> DelimitedDataVariationReader::createVcf4Reader() {
    return std::make_unique<DelimitedDataVariationReader>(vcf4Columns(), QByteArray("\t"), ShortLines::Refused,
                                                          Records::WholeVcfRecord,
                                                          QLatin1String(VariationReaderRegistry::kVcf4Format));
}

namespace {

// Writes the variants of one file, each with its record, into one track per
// sequence as they are read, a batch at a time: memory stays flat in the size
// of the file, and in the width of its lines, as a batch also ends at
// kBatchBytes of records. A track, with its "initial_track" row, is made at
// the first variant of its sequence, so tracks come in the order their
// sequences first appear. Without a record store (`recordDbi` null) the
// variants are written alone.
class TrackWriter {
public:
    static constexpr int kBatchSize = 10000;
    static constexpr qsizetype kBatchBytes = 16 * 1024 * 1024;

    TrackWriter(GixVariantDbi* variantDbi, FilterTableDbi* filterTableDbi, VariantRecordDbi* recordDbi)
        : variantDbi(variantDbi), filterTableDbi(filterTableDbi), recordDbi(recordDbi) {
    }

    // Variants already written to the sequence's track, or about to be.
    qint64 countOf(const GixDataId& sequenceId) const { return counts.value(sequenceId); }

    void add(const GixDataId& sequenceId, const GixVariant& variant, GixVariantRecord&& record, GixOpStatus& os) {
        if (sequenceId != batchSequence || batch.size() >= kBatchSize || batchBytes >= kBatchBytes) {
            flush(os);
            batchSequence = sequenceId;
        }
        batch.append(variant);
        batchBytes += record.site.size() + record.samples.size();
        records.append(std::move(record));
        counts[sequenceId]++;
    }

    void flush(GixOpStatus& os) {
        batchBytes = 0;
        if (batch.isEmpty() || os.isCanceledOrFailed()) {
            batch.clear();
            records.clear();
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
        if (recordDbi != nullptr) {
            recordDbi->addVariantsWithRecords(*track, batch, records, os);
        } else {
            BufferedDbiIterator<GixVariant> variants(batch);
            variantDbi->addVariantsToTrack(*track, variants, os);
        }
        batch.clear();
        records.clear();
    }

private:
    GixVariantDbi* variantDbi;
    FilterTableDbi* filterTableDbi;
    VariantRecordDbi* recordDbi;
    QHash<GixDataId, GixVariantTrack> tracks;
    QHash<GixDataId, qint64> counts;
    GixDataId batchSequence;
    QList<GixVariant> batch;
    QList<GixVariantRecord> records;
    qsizetype batchBytes = 0;
};

// The records of one kind of trouble: how many, and the line of the first.
struct RecordTally {
    qint64 count = 0;
    qint64 firstLine = 0;

    void note(bool happened, qint64 line) {
        if (happened && count++ == 0) {
            firstLine = line;
        }
    }
};

// What an import keeps of a file besides its variants: the file with its
// header and samples, stored at its first record, and per record its kinds
// and, of a VCF, its columns from QUAL on, encoded. Counts what the record
// codec kept as text, for the warnings.
class RecordKeeper {
    Q_DECLARE_TR_FUNCTIONS(DelimitedDataVariationReader)

public:
    RecordKeeper(bool wholeRecords, const QString& path, const QString& formatId)
        : wholeRecords(wholeRecords), encoder(&header) {
        file.path = path;
        file.format = formatId;
    }

    // Whether a '#' line before the first record is part of the header; other
    // ones are comments.
    bool isHeaderLine(const QByteArray& line) const {
        return wholeRecords && (line.startsWith("##") || line.startsWith("#CHROM"));
    }

    // Takes a header line; returns why a field line of it declares nothing,
    // empty when it was read.
    QString addHeaderLine(QByteArray line) {
        while (!line.isEmpty() && TerminatorSets::lineBreaks().test(static_cast<unsigned char>(line.back()))) {
            line.chop(1);
        }
        return header.addLine(line);
    }

    void addFile(VariantRecordDbi* recordDbi, GixOpStatus& os) {
        if (fileAdded || recordDbi == nullptr) {
            return;
        }
        fileAdded = true;
        file.header = header.text();
        file.samples = header.samples();
        recordDbi->addFile(file, os);
    }

    // The record of `variant`, read from line `lineNumber` whose columns from
    // QUAL on are `columns`. False, with `error` set, for a record that
    // cannot be kept as it came.
    bool makeRecord(const QByteArray& chromosome, const GixVariant& variant, const QByteArray& columns,
                    qint64 lineNumber, GixVariantRecord& record, QString& error) {
        record.file = file.id;
        record.kinds = VariantKinds::classify(variant.refData, variant.obsData);
        if (!wholeRecords) {
            return true;
        }
        // Without a "#CHROM" line no sample has a name, and the count of
        // sample columns nothing to be held against: such a file was read
        // before records were kept, so the codec drops its samples, and the
        // user hears of it.
        if (!header.hasColumnsLine()) {
            samplesWithoutNames.note(hasSampleColumns(columns), lineNumber);
        }
        VcfRecordEncoder::Problems problems;
        if (!encoder.encode(columns, altCount(variant.obsData), chromosomeIndex(chromosome), record, problems,
                            error)) {
            return false;
        }
        undeclaredKeys.note(problems.undeclaredKey, lineNumber);
        notOfDeclaredType.note(problems.notOfDeclaredType, lineNumber);
        allelesBeyondAlts.note(problems.alleleBeyondAlts, lineNumber);
        return true;
    }

    // Stores the keys and chromosome names met since the file was added.
    void updateFile(VariantRecordDbi* recordDbi, GixOpStatus& os) {
        if (!fileAdded || recordDbi == nullptr) {
            return;
        }
        file.extraInfoKeys = header.extraInfoKeys();
        file.extraFormatKeys = header.extraFormatKeys();
        recordDbi->updateFile(file, os);
    }

    void addWarnings(const QString& fileText, GixOpStatus& os) const {
        if (undeclaredKeys.count > 0) {
            os.addWarning(undeclaredKeysWarning(fileText));
        }
        addTallyWarning(notOfDeclaredType, fileText,
                        tr("1 record of %1 has values that are not of their declared type (line %2); they were kept "
                           "as text"),
                        tr("%1 records of %2 have values that are not of their declared type (first: line %3); they "
                           "were kept as text"),
                        os);
        addTallyWarning(allelesBeyondAlts, fileText,
                        tr("1 record of %1 has GT alleles beyond its ALT alleles (line %2); they were kept as text"),
                        tr("%1 records of %2 have GT alleles beyond their ALT alleles (first: line %3); they were "
                           "kept as text"),
                        os);
        addTallyWarning(samplesWithoutNames, fileText,
                        tr("1 record of %1 has sample columns, but no #CHROM line names the samples (line %2); they "
                           "were not kept"),
                        tr("%1 records of %2 have sample columns, but no #CHROM line names the samples (first: line "
                           "%3); they were not kept"),
                        os);
    }

private:
    // Whether the columns from QUAL on run past FORMAT.
    static bool hasSampleColumns(const QByteArray& columns) {
        // QUAL, FILTER, INFO and FORMAT.
        constexpr int kColumnsBeforeSamples = 4;
        qsizetype at = 0;
        for (int column = 0; column < kColumnsBeforeSamples; column++) {
            at = columns.indexOf('\t', at);
            if (at < 0) {
                return false;
            }
            at++;
        }
        return true;
    }

    static int altCount(const QByteArray& alts) {
        if (alts.isEmpty() || alts == ".") {
            return 0;
        }
        return int(alts.count(',')) + 1;
    }

    // The index of the name as the file writes it in the file's chromosomes.
    int chromosomeIndex(const QByteArray& chromosome) {
        if (chromosome == lastChromosome && lastIndex >= 0) {
            return lastIndex;
        }
        auto found = chromosomeIndexes.constFind(chromosome);
        if (found == chromosomeIndexes.constEnd()) {
            found = chromosomeIndexes.insert(chromosome, int(file.chromosomes.size()));
            file.chromosomes.append(QString::fromUtf8(chromosome));
        }
        lastChromosome = chromosome;
        lastIndex = *found;
        return lastIndex;
    }

    QString undeclaredKeysWarning(const QString& fileText) const {
        const QStringList infoKeys = header.extraInfoKeys();
        const QStringList formatKeys = header.extraFormatKeys();
        QString fields;
        QStringList keys;
        if (formatKeys.isEmpty()) {
            fields = tr("INFO keys");
            keys = infoKeys;
        } else if (infoKeys.isEmpty()) {
            fields = tr("FORMAT keys");
            keys = formatKeys;
        } else {
            fields = tr("INFO and FORMAT keys");
            for (const QString& key : infoKeys) {
                keys.append(QStringLiteral("INFO/") + key);
            }
            for (const QString& key : formatKeys) {
                keys.append(QStringLiteral("FORMAT/") + key);
            }
        }
        const QString list = keys.join(QStringLiteral(", "));
        if (undeclaredKeys.count == 1) {
            return tr("1 record of %1 has %2 the header does not declare (line %3): %4; they were kept as text")
                .arg(fileText, fields)
                .arg(undeclaredKeys.firstLine)
                .arg(list);
        }
        return tr("%1 records of %2 have %3 the header does not declare (first: line %4): %5; they were kept as text")
            .arg(undeclaredKeys.count)
            .arg(fileText, fields)
            .arg(undeclaredKeys.firstLine)
            .arg(list);
    }

    static void addTallyWarning(const RecordTally& tally, const QString& fileText, const QString& one,
                                const QString& several, GixOpStatus& os) {
        if (tally.count == 1) {
            os.addWarning(one.arg(fileText).arg(tally.firstLine));
        } else if (tally.count > 1) {
            os.addWarning(several.arg(tally.count).arg(fileText).arg(tally.firstLine));
        }
    }

    bool wholeRecords;
    GixVariantFile file;
    VcfHeader header;
    VcfRecordEncoder encoder;
    bool fileAdded = false;
    QHash<QByteArray, int> chromosomeIndexes;
    QByteArray lastChromosome;
    int lastIndex = -1;
    RecordTally undeclaredKeys;
    RecordTally notOfDeclaredType;
    RecordTally allelesBeyondAlts;
    RecordTally samplesWithoutNames;
};

} // namespace

bool DelimitedDataVariationReader::readVariants(IOAdapter* adapter, GixDbi* sessionDbi, GixDbi* genomeDbi,
                                                ReferenceCheck referenceCheck, GixOpStatus& os) {
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), false);
    RECOVERY_CHECK(sessionDbi->getVariantDbi() != nullptr, QStringLiteral("Variant DBI is NULL!"), false);
    RECOVERY_CHECK(sessionDbi->getFilterTableDbi() != nullptr, QStringLiteral("FilteredTable DBI is NULL!"), false);
    RECOVERY_CHECK(genomeDbi != nullptr, QStringLiteral("Database DBI is NULL!"), false);
    RECOVERY_CHECK(adapter->isOpen(), QStringLiteral("IO adapter is not open %1").arg(adapter->urlText()), false);

    ChromosomeNameResolver chromosomes(genomeDbi, os);
    if (os.isCanceledOrFailed()) {
        return false;
    }
    const bool hasEnd =
        std::find(columns.cbegin(), columns.cend(), VariationColumnRole::EndPosition) != columns.cend();
    VariantGenomeCheck genomeCheck(genomeDbi->getSequenceDbi(), hasEnd);
    if (!skipByteOrderMark(adapter, os)) {
        return false;
    }
    // The whole file or nothing of it, also on a cancel. A failed write (a
    // full disk, most likely at the commit) names the session file, not the
    // SNP file being read.
    FileNamingStatus stored(os, sessionDbi->getDbiId());
    const std::unique_ptr<GixDbiTransaction> transaction = sessionDbi->startTransaction(stored);
    VariantRecordDbi* recordDbi = sessionDbi->getVariantRecordDbi();
    TrackWriter writer(sessionDbi->getVariantDbi(), sessionDbi->getFilterTableDbi(), recordDbi);
    const bool wholeRecords = records == Records::WholeVcfRecord;
    RecordKeeper keeper(wholeRecords, adapter->url().getURLString(), formatId);
    SnpLineReader lines(adapter, delimiter, highestColumn, wholeRecords);
    const auto lineError = [&](const QString& message) {
        IOAdapterUtils::setLineError(adapter, lines.lineNumber(), message, os);
        return false;
    };
    QByteArray lastChromosome;
    QString lastChromosomeName;
    ChromosomeNameResolver::Chromosome lastSequence;
    QByteArray line;
    QByteArray recordColumns;
    bool headerEnded = false;
    bool variantLineSeen = false;
    bool chromosomeMatched = false;
    bool variantStored = false;
    qint64 invalidTextCount = 0;
    qint64 firstInvalidTextLine = 0;
    qint64 endNotNumberCount = 0;
    qint64 firstEndNotNumberLine = 0;
    // The progress asks the file for its size: once per line would cost more
    // than the line.
    constexpr int kLinesPerProgress = 4096;
    for (qint64 lineCount = 0;; lineCount++) {
        if (lineCount % kLinesPerProgress == 0) {
            os.setProgress(adapter->progressPercent());
        }
        const LineResult result = lines.next(line);
        if (result == LineResult::ReadError) {
            os.setError(adapter->getReadError());
            return false;
        }
        if (result == LineResult::Binary) {
            return lineError(QCoreApplication::translate("Format10N", "Binary data where text is expected"));
        }
        if (result == LineResult::End) {
            break;
        }
        if (line.startsWith('#') && !headerEnded && keeper.isHeaderLine(line)) {
            const QString unread = keeper.addHeaderLine(line);
            if (!unread.isEmpty()) {
                os.addWarning(tr("Line %1 of %2 declares nothing: %3; it was kept as it is")
                                  .arg(lines.lineNumber())
                                  .arg(adapter->urlText(), unread));
            }
            continue;
        }
        if (line.startsWith('#') || isBlank(line)) {
            continue;
        }
        if (!headerEnded) {
            headerEnded = true;
            keeper.addFile(recordDbi, stored);
            if (os.isCanceledOrFailed()) {
                return false;
            }
        }
        // With a delimiter the line break ends the last column rather than
        // making columns of its own.
        if (!delimiter.isEmpty()) {
            while (!line.isEmpty() && TerminatorSets::lineBreaks().test(static_cast<unsigned char>(line.back()))) {
                line.chop(1);
            }
        }
        const QList<QByteArray> parts =
            splitColumns(line, delimiter, highestColumn + 1, wholeRecords ? &recordColumns : nullptr);
        if (parts.size() <= highestColumn) {
            if (shortLines == ShortLines::Skipped) {
                continue;
            }
            const QString counts = delimiter == "\t"
                                       ? tr("%1 tab-separated columns where %2 are needed")
                                       : tr("%1 columns where %2 are needed");
            return lineError(counts.arg(parts.size()).arg(highestColumn + 1));
        }
        variantLineSeen = true;
        // Reported once the chromosome is known: a line of an unknown one is
        // skipped whatever it holds, as a header line without '#' may be.
        const QByteArray* badPosition = nullptr;
        bool endNotNumber = false;
        GixVariant variant;
        QByteArray chromosome;
        QByteArray publicId;
        for (auto column = columns.constBegin(); column != columns.constEnd(); ++column) {
            const QByteArray& text = parts.at(column.key());
            switch (column.value()) {
                case VariationColumnRole::StartPosition:
                    if (!parsePosition(text, variant.startPos) && badPosition == nullptr) {
                        badPosition = &text;
                    }
                    break;
                case VariationColumnRole::EndPosition:
                    // An end that is no number is read as no end: the record
                    // still has its place by its start.
                    if (!parsePosition(text, variant.endPos)) {
                        variant.endPos = 0;
                        endNotNumber = true;
                    }
                    break;
                case VariationColumnRole::ReferenceAllele:
                    variant.refData = text;
                    break;
                case VariationColumnRole::ObservedAllele:
                    variant.obsData = text;
                    break;
                case VariationColumnRole::PublicId:
                    publicId = text;
                    break;
                case VariationColumnRole::Chromosome:
                    chromosome = text;
                    break;
            }
        }
        // Files list a chromosome's variants together: look up a name only
        // when it changes.
        if (chromosome != lastChromosome) {
            lastChromosomeName = QString::fromUtf8(chromosome);
            lastSequence = chromosomes.find(lastChromosomeName);
            lastChromosome = chromosome;
        }
        const GixDataId sequenceId = lastSequence.id;
        if (sequenceId.isEmpty()) {
            coreLog.trace(tr("Warning! SNP from %1 doesn't have any chrID and skipped").arg(adapter->urlText()));
            chromosomes.noteSkipped(lastChromosomeName);
            continue;
        }
        chromosomeMatched = true;
        if (badPosition != nullptr) {
            return lineError(tr("Invalid position: %1 (a whole number is expected)").arg(QString::fromUtf8(*badPosition)));
        }
        // An end of 0 is no end, as a VCF record has none.
        if (hasEnd && variant.endPos != 0 && variant.endPos < variant.startPos) {
            return lineError(
                tr("End position %1 lies before start position %2").arg(variant.endPos).arg(variant.startPos));
        }
        if (!genomeCheck.liesInside(variant, lastSequence, chromosome, lines.lineNumber())) {
            continue;
        }
        genomeCheck.compareReference(variant, sequenceId, chromosome, os);
        if (os.isCanceledOrFailed()) {
            return false;
        }
        variantStored = true;
        if (endNotNumber && endNotNumberCount++ == 0) {
            firstEndNotNumberLine = lines.lineNumber();
        }
        bool validText = true;
        variant.publicId = decodeUtf8(publicId, validText);
        if (!validText && invalidTextCount++ == 0) {
            firstInvalidTextLine = lines.lineNumber();
        }
        if (variant.publicId.isEmpty()) {
            variant.publicId = QStringLiteral("chr%1v%2").arg(lastChromosomeName).arg(writer.countOf(sequenceId) + 1);
        }
        GixVariantRecord record;
        QString recordError;
        if (!keeper.makeRecord(chromosome, variant, recordColumns, lines.lineNumber(), record, recordError)) {
            return lineError(recordError);
        }
        writer.add(sequenceId, variant, std::move(record), stored);
        if (os.isCanceledOrFailed()) {
            return false;
        }
    }
    if (os.isCanceledOrFailed()) {
        return false;
    }
    // An empty file, or one of comments only, is no SNP file of any use: the
    // session would lack its variants without a word why.
    if (!variantLineSeen) {
        os.setError(tr("SNP file contains no variants: %1").arg(adapter->urlText()));
        return false;
    }
    // Nothing stored is no success: the names are from another genome, or
    // another naming, and the user must hear which.
    if (!chromosomeMatched) {
        os.setError(chromosomes.nothingMatchedError(adapter->urlText()));
        return false;
    }
    // The same for positions, and for REFs that mostly disagree: the SNPs
    // would be stored at places that do not hold them, unless the user knows
    // better.
    if (!variantStored) {
        os.setError(genomeCheck.nothingInsideError(adapter->urlText()));
        return false;
    }
    const bool anotherAssembly = genomeCheck.looksLikeAnotherAssembly();
    if (anotherAssembly && referenceCheck == ReferenceCheck::Error) {
        os.setError(genomeCheck.anotherAssemblyError(adapter->urlText()));
        return true;
    }
    writer.flush(stored);
    keeper.updateFile(recordDbi, stored);
    if (os.isCanceledOrFailed()) {
        return false;
    }
    if (chromosomes.skippedCount() > 0) {
        os.addWarning(chromosomes.skippedWarning(adapter->urlText(), tr("SNP"), tr("SNPs")));
    }
    if (genomeCheck.outsideCount() > 0) {
        os.addWarning(genomeCheck.outsideWarning(adapter->urlText()));
    }
    if (anotherAssembly) {
        os.addWarning(genomeCheck.anotherAssemblyWarning(adapter->urlText()));
    } else if (genomeCheck.disagreeingCount() > 0) {
        os.addWarning(genomeCheck.disagreementWarning(adapter->urlText()));
    }
    if (invalidTextCount == 1) {
        os.addWarning(tr("1 SNP of %1 has an ID that is not valid UTF-8 (line %2); its invalid bytes were stored as "
                         "U+FFFD")
                          .arg(adapter->urlText())
                          .arg(firstInvalidTextLine));
    } else if (invalidTextCount > 1) {
        os.addWarning(tr("%1 SNPs of %2 have IDs that are not valid UTF-8 (first: line %3); their invalid bytes were "
                         "stored as U+FFFD")
                          .arg(invalidTextCount)
                          .arg(adapter->urlText())
                          .arg(firstInvalidTextLine));
    }
    if (endNotNumberCount == 1) {
        os.addWarning(tr("1 SNP of %1 has an end position that is not a number (line %2); it was read as no end")
                          .arg(adapter->urlText())
                          .arg(firstEndNotNumberLine));
    } else if (endNotNumberCount > 1) {
        os.addWarning(tr("%1 SNPs of %2 have end positions that are not numbers (first: line %3); they were read as "
                         "no end")
                          .arg(endNotNumberCount)
                          .arg(adapter->urlText())
                          .arg(firstEndNotNumberLine));
    }
    keeper.addWarnings(adapter->urlText(), os);
    return false;
}

} // namespace Gix
