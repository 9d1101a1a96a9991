/*
 * Reads BED input line by line, each data line being one transcript that goes to the sink before
 * the next line is read. readTranscripts skips comments, blank lines and display lines, splits the
 * rest into columns and gives them to a LineParser made for that line, which converts the
 * coordinates and checks and merges the blocks. The first malformed line ends the reading with an
 * error, while transcripts handed on before it stay with the sink. Merged blocks are counted along
 * the way and reported in a single warning at the end.
 */
#include "MorvFormat/bedannotationreader.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "MorvFormat/annotationlinereader.h"

namespace Gix {

namespace {

constexpr int kMinColumns = 3;
// Columns 10 to 12 describe the blocks, all three or none.
constexpr int kFirstBlockColumns = 10;
constexpr int kMaxColumns = 12;

// Zero-based indexes into the split columns, so "columnCount > X" asks whether column X is there:
// Strand is 5 and needs at least 6 columns.
enum Column {
    Chrom,
    ChromStart,
    ChromEnd,
    Name,
    Score,
    Strand,
    ThickStart,
    ThickEnd,
    ItemRgb,
    BlockCount,
    BlockSizes,
    BlockStarts,
};

QString tr(const char* text) {
    return BedAnnotationReader::tr(text);
}

// "track" and "browser" lines set up a genome browser's display.
bool isBrowserLine(QByteArrayView line) {
    for (QByteArrayView word : {QByteArrayView("track"), QByteArrayView("browser")}) {
        // The word must be the whole line or be followed by a blank, so a chromosome named
        // "track7" is still read as data. The size test comes first and keeps the index within the
        // line.
        if (line.startsWith(word) &&
            (line.size() == word.size() || AnnotationLineReader::isBlankByte(line[word.size()]))) {
            return true;
        }
    }
    return false;
}

// The entries of a comma-separated list, which may end in a comma.
std::vector<QByteArrayView> listEntries(QByteArrayView list) {
    std::vector<QByteArrayView> entries;
    qsizetype position = 0;
    QByteArrayView entry;
    while (AnnotationLineReader::nextField(list, ',', position, entry)) {
        entry = AnnotationLineReader::trimmedBlanks(entry);
        // The position passes the end only with the last piece. "10,20," gives "10", "20" and an
        // empty last piece, which is dropped; an empty piece elsewhere is kept and counts as an
        // entry. An empty list keeps its one empty entry.
        const bool last = position > list.size();
        if (!(last && entry.isEmpty() && !entries.empty())) {
            entries.push_back(entry);
        }
    }
    return entries;
}

// A line is parsed as one transcript; a false result comes with a line
// error.
class LineParser {
public:
    // Keeps references and the column pointer rather than copies, and the columns are views into
    // the reader's buffer, so a parser must be done before the next readLine.
    LineParser(const AnnotationLineReader& lines, const QByteArrayView* columns, int columnCount, GixOpStatus& os)
        : lines(lines),
          columns(columns),
          columnCount(columnCount),
          os(os) {
    }

    bool parse(AnnotatedTranscript& transcript);
    // Whether blocks of the line shared bases and were made one exon.
    bool mergedBlocks() const { return blocksMerged; }

private:
    bool coordinate(QByteArrayView text, qint64& value);
    bool parseThickPart(AnnotatedTranscript& transcript);
    bool parseBlocks(AnnotatedTranscript& transcript);
    void mergeOverlappingBlocks(std::vector<AnnotatedTranscript::Interval>& sortedExons);
    bool fail(const QString& message) {
        lines.setLineError(message, os);
        return false;
    }

    const AnnotationLineReader& lines;
    const QByteArrayView* columns;
    int columnCount;
    GixOpStatus& os;
    // The line's own 0-based start and exclusive end. parse sets them before parseThickPart and
    // parseBlocks, which check their values against them.
    qint64 chromStart = 0;
    qint64 chromEnd = 0;
    bool blocksMerged = false;
};

bool LineParser::coordinate(QByteArrayView text, qint64& value) {
    return AnnotationLineReader::parseCoordinate(text, value) ||
           fail(AnnotationLineReader::invalidCoordinateMessage(text));
}

bool LineParser::parse(AnnotatedTranscript& transcript) {
    if (!coordinate(columns[ChromStart], chromStart) || !coordinate(columns[ChromEnd], chromEnd)) {
        return false;
    }
    if (chromEnd <= chromStart) {
        return fail(tr("chromEnd %1 is not after chromStart %2").arg(chromEnd).arg(chromStart));
    }
    // Only the start shifts between the two conventions: 999 and 2000 in the file become
    // 1000..2000, which is 1001 bases either way.
    transcript.start = chromStart + 1;
    transcript.end = chromEnd;
    transcript.lineNumber = lines.lineNumber();
    const QByteArrayView name = columnCount > Name ? columns[Name] : QByteArrayView();
    if (!name.isEmpty() && name != ".") {
        transcript.transcriptId = QString::fromUtf8(name);
    } else {
        // The made-up id uses the converted coordinates, such as "chr1:1000-2000". Unnamed lines
        // with the same span get the same id.
        transcript.transcriptId =
            QStringLiteral("%1:%2-%3").arg(QString::fromUtf8(columns[Chrom])).arg(transcript.start).arg(transcript.end);
    }
    // Anything but "-", including "." and a missing column, leaves the default direct strand.
    if (columnCount > Strand && columns[Strand] == "-") {
        transcript.strand = GixStrand::Complementary;
    }
    if (columnCount > ThickEnd && !parseThickPart(transcript)) {
        return false;
    }
    // True only for all 12 columns; readTranscripts has already refused lines with 10 or 11.
    // Shorter lines get one exon over the whole span.
    if (columnCount > BlockStarts) {
        return parseBlocks(transcript);
    }
    transcript.exons.push_back(AnnotatedTranscript::Interval{transcript.start, transcript.end});
    return true;
}

bool LineParser::parseThickPart(AnnotatedTranscript& transcript) {
    qint64 thickStart = 0;
    qint64 thickEnd = 0;
    if (!coordinate(columns[ThickStart], thickStart) || !coordinate(columns[ThickEnd], thickEnd)) {
        return false;
    }
    // thickStart == thickEnd is how BED writes a non-coding transcript.
    if (thickEnd <= thickStart) {
        // Success without touching the transcript: its default codingEnd of -1 lies before
        // codingStart, which means no coding region.
        return true;
    }
    if (thickStart < chromStart || thickEnd > chromEnd) {
        return fail(tr("thickStart..thickEnd %1..%2 is not within chromStart..chromEnd %3..%4")
                        .arg(thickStart)
                        .arg(thickEnd)
                        .arg(chromStart)
                        .arg(chromEnd));
    }
    transcript.codingStart = thickStart + 1;
    transcript.codingEnd = thickEnd;
    return true;
}

bool LineParser::parseBlocks(AnnotatedTranscript& transcript) {
    qint64 blockCount = 0;
    if (!AnnotationLineReader::parseCoordinate(columns[BlockCount], blockCount) || blockCount < 1) {
        return fail(tr("Invalid blockCount: %1").arg(QString::fromUtf8(columns[BlockCount])));
    }
    const std::vector<QByteArrayView> sizes = listEntries(columns[BlockSizes]);
    // Both lists must match blockCount before the loop below, which uses one index for the two of
    // them.
    if (qint64(sizes.size()) != blockCount) {
        return fail(tr("blockSizes has %1 entries, blockCount is %2").arg(sizes.size()).arg(blockCount));
    }
    const std::vector<QByteArrayView> starts = listEntries(columns[BlockStarts]);
    if (qint64(starts.size()) != blockCount) {
        return fail(tr("blockStarts has %1 entries, blockCount is %2").arg(starts.size()).arg(blockCount));
    }
    transcript.exons.reserve(sizes.size());
    for (size_t i = 0; i < sizes.size(); i++) {
        qint64 size = 0;
        if (!AnnotationLineReader::parseCoordinate(sizes[i], size) || size < 1) {
            return fail(tr("Invalid block size: %1").arg(QString::fromUtf8(sizes[i])));
        }
        qint64 start = 0;
        if (!AnnotationLineReader::parseCoordinate(starts[i], start)) {
            return fail(tr("Invalid block start: %1").arg(QString::fromUtf8(starts[i])));
        }
        // Block starts count from chromStart: with chromStart 999, start 500 and size 100 make the
        // exon 1500..1599. The sum of three 32-bit coordinates cannot overflow a qint64.
        if (chromStart + start + size > chromEnd) {
            return fail(tr("Block %1 ends after chromEnd").arg(i + 1));
        }
        transcript.exons.push_back(AnnotatedTranscript::Interval{chromStart + start + 1, chromStart + start + size});
    }
    // The file may list blocks in any order, but merging compares each block only with the last
    // one kept, so they must ascend by start.
    std::sort(transcript.exons.begin(), transcript.exons.end(),
              [](const AnnotatedTranscript::Interval& a, const AnnotatedTranscript::Interval& b) {
                  return a.start != b.start ? a.start < b.start : a.end < b.end;
              });
    // Merging has to precede the check of the last end. Blocks 1..100 and 50..60 sort with 60 as
    // the last end, and only the merged 1..100 shows where the transcript really ends.
    mergeOverlappingBlocks(transcript.exons);
    if (transcript.exons.front().start != transcript.start) {
        return fail(tr("The first block does not start at chromStart"));
    }
    if (transcript.exons.back().end != transcript.end) {
        return fail(tr("The last block does not end at chromEnd"));
    }
    return true;
}

// Overlapping blocks would count as two exons, and the intron numbers after
// them would be one too high.
void LineParser::mergeOverlappingBlocks(std::vector<AnnotatedTranscript::Interval>& sortedExons) {
    // Index of the last exon kept; the vector is compacted in place and cut behind it, so it must
    // not be empty. Blocks 1..100 and 90..150 become 1..150, while 1..100 and 101..200 only touch
    // and stay two exons.
    size_t kept = 0;
    for (size_t i = 1; i < sortedExons.size(); i++) {
        if (sortedExons[i].start <= sortedExons[kept].end) {
            sortedExons[kept].end = std::max(sortedExons[kept].end, sortedExons[i].end);
            blocksMerged = true;
        } else {
            sortedExons[++kept] = sortedExons[i];
        }
    }
    sortedExons.resize(kept + 1);
}

} // namespace

void BedAnnotationReader::readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os) {
    AnnotationLineReader lines(adapter);
    QByteArrayView columns[kMaxColumns];
    // Lines of one chromosome share its name's text.
    QByteArray lastChromosomeBytes;
    QString lastChromosome;
    qint64 handedOn = 0;
    qint64 mergedTranscripts = 0;
    qint64 firstMergedLine = 0;
    while (lines.readLine(os)) {
        const QByteArrayView line = lines.line();
        if (line.startsWith('#') || AnnotationLineReader::isBlank(line) || isBrowserLine(line)) {
            continue;
        }
        int columnCount = 0;
        // One tab makes tabs the sole separator, so a name may contain spaces and an empty column
        // keeps its place. Without tabs, runs of spaces separate the columns and none can be
        // empty.
        if (line.contains('\t')) {
            columnCount = AnnotationLineReader::splitColumns(line, '\t', columns, kMaxColumns);
            // The count covers every column of the line, but no more than kMaxColumns are stored,
            // hence the cap here and for the parser; further columns are ignored.
            for (int i = 0; i < std::min(columnCount, kMaxColumns); i++) {
                columns[i] = AnnotationLineReader::trimmedBlanks(columns[i]);
            }
        } else {
            columnCount = AnnotationLineReader::splitAtBlanks(line, columns, kMaxColumns);
        }
        if (columnCount < kMinColumns) {
            lines.setLineError(tr("Expected 3 to 12 columns, found %1").arg(columnCount), os);
            return;
        }
        if (columnCount >= kFirstBlockColumns && columnCount < kMaxColumns) {
            lines.setLineError(tr("Expected 12 columns for blocks, found %1").arg(columnCount), os);
            return;
        }
        AnnotatedTranscript transcript;
        LineParser parser(lines, columns, std::min(columnCount, kMaxColumns), os);
        if (!parser.parse(transcript)) {
            return;
        }
        // The post-increment counts every merged transcript but lets only the first one record its
        // line for the warning.
        if (parser.mergedBlocks() && mergedTranscripts++ == 0) {
            firstMergedLine = lines.lineNumber();
        }
        if (lastChromosomeBytes != columns[Chrom]) {
            // A copy is needed because the column's bytes are valid only until the next line is
            // read.
            lastChromosomeBytes = columns[Chrom].toByteArray();
            lastChromosome = QString::fromUtf8(lastChromosomeBytes);
        }
        transcript.chromosome = lastChromosome;
        sink(transcript, os);
        // The sink may have set an error or the user may have canceled; either stops the reading.
        // The transcript is not used after the call, as the sink may have taken its contents.
        if (os.isCanceledOrFailed()) {
            return;
        }
        handedOn++;
    }
    // readLine also returns false on a cancel or an error, and that status must not be replaced by
    // the message about finding no transcripts.
    if (os.isCanceledOrFailed()) {
        return;
    }
    if (handedOn == 0) {
        os.setError(tr("No transcripts found in %1").arg(adapter->urlText()));
        return;
    }
    if (mergedTranscripts == 1) {
        os.addWarning(tr("1 transcript of %1 has blocks that overlap, which were merged (line %2)")
                          .arg(adapter->urlText())
                          .arg(firstMergedLine));
    } else if (mergedTranscripts > 1) {
        os.addWarning(tr("%1 transcripts of %2 have blocks that overlap, which were merged (first: line %3)")
                          .arg(mergedTranscripts)
                          .arg(adapter->urlText())
                          .arg(firstMergedLine));
    }
}

} // namespace Gix
