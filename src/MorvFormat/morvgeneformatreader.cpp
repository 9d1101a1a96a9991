/*
 * Reads Morv gene files: a header line, then records made of fields that end in '~', each record
 * closed by a '>' line. readHeader has to come first, since it leaves the adapter at the first
 * record and sets the line count and chromosome length that later calls use. Each readNextGene
 * call takes one record's fields from readFields and builds the gene followed by its parts.
 * Malformed input sets an error in os, while odd but readable input is counted as a finding, which
 * warnings turns into text. readGeneHeader stands apart and uses no reader state.
 */
#include "MorvFormat/morvgeneformatreader.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixCore/util/terminatorsets.h"
#include "MorvFormat/generecordkeys.h"

namespace Gix {

namespace {

// Starts with the line feed, so a GN inside a line does not match, and a position found with it
// points at that line feed. Going back there leaves the line feed to be read, and counted, with
// the next record.
const QByteArray kRecordStart("\nGN ");
// Two bytes of key, a separator and one byte of value. Fields are trimmed before they are
// measured, so a key without a value, such as GN alone, is too short.
constexpr int kMinFieldBytes = 4;
// Feature locations are indexed as 32-bit start and end; a position before
// the first base is a damaged record, not a location.
constexpr qint64 kMinIndexedPosition = 0;
constexpr qint64 kMaxIndexedPosition = std::numeric_limits<qint32>::max();

QString tr(const char* text) {
    return MorvGeneFormatReader::tr(text);
}

qint64 countLineFeeds(const char* data, qint64 length) {
    return std::count(data, data + length, '\n');
}

// Expects a '#' and then three tokens split at single blanks. From #chr1 1,000 bp it takes the
// name chr1 and the length 1000, as anything but digits is dropped from the second token; the
// third is required but not read. The name is set before the number of tokens is checked, so it is
// there even when that fails.
GeneHeader parseHeader(const QByteArray& block, const QString& urlText, GixOpStatus& os) {
    GeneHeader header;
    const int lineEnd = block.indexOf('\n');
    const QByteArray line = lineEnd < 0 ? block : block.left(lineEnd);
    if (!line.startsWith('#')) {
        os.setError(tr("Not a valid Morv gene file: %1").arg(urlText));
        return header;
    }
    const QList<QByteArray> tokens = line.mid(1).split(' ');
    if (!tokens.isEmpty()) {
        header.sequenceName = QString::fromUtf8(tokens.at(0).trimmed());
    }
    if (tokens.size() != 3) {
        os.setError(tr("Failed to parse Morv file header: %1").arg(urlText));
        return header;
    }
    QByteArray digits;
    for (char c : tokens.at(1).trimmed()) {
        if (c >= '0' && c <= '9') {
            digits.append(c);
        }
    }
    // A length whose digits overflow reads as 0, like no digits at all.
    header.length = digits.toLongLong();
    return header;
}

// end - start + 1 for end >= start; false when that does not fit in 64 bits,
// as with 19-digit positions of opposite signs.
bool lengthBetween(qint64 start, qint64 end, qint64& length) {
    qint64 span = 0;
    // Both steps can overflow: the subtraction, which the builtin reports, and the added one, when
    // the span is already the largest value. For 5 and 9 the span is 4 and the length 5.
    if (__builtin_sub_overflow(end, start, &span) || span == std::numeric_limits<qint64>::max()) {
        return false;
    }
    length = span + 1;
    return true;
}

// Reads start..end by its first and last dot: in 100..200 these are at 3 and 4, which gives start
// 100, end 200 and length 101. A single dot, or nothing before the first one, is refused. The
// region is written only on success, the error only on failure.
bool parseRegion(const QString& text, GixRegion& region, QString& error) {
    const int firstDot = text.indexOf(QLatin1Char('.'));
    const int lastDot = text.lastIndexOf(QLatin1Char('.'));
    if (firstDot <= 0 || lastDot <= firstDot) {
        error = tr("Invalid region: %1").arg(text);
        return false;
    }
    bool ok = false;
    const qint64 start = text.left(firstDot).trimmed().toLongLong(&ok);
    if (!ok) {
        error = tr("Failed to parse region start pos : %1").arg(text);
        return false;
    }
    const qint64 end = text.mid(lastDot + 1).toLongLong(&ok);
    if (!ok) {
        error = tr("Failed to parse region end pos : %1").arg(text);
        return false;
    }
    // Both are 64-bit: compare before subtracting so the length cannot overflow.
    if (end < start) {
        error = tr("Negative region length: %1").arg(text);
        return false;
    }
    qint64 length = 0;
    if (!lengthBetween(start, end, length)) {
        error = tr("Region outside the supported coordinates: %1").arg(text);
        return false;
    }
    region = GixRegion(start, length);
    return true;
}

// Leaves out empty entries, so a list that ends in a comma, such as "100,300,", gives two
// positions and not three.
QStringList splitPositions(const QString& value) {
    QStringList positions;
    for (const QString& entry : value.split(QLatin1Char(','))) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty()) {
            positions.append(trimmed);
        }
    }
    return positions;
}

// Pairs the n-th start with the n-th end: starts 100 and 300 with ends 200 and 400 make two exons
// of length 101. A failure may leave earlier exons in the list, so the caller must not use it
// then.
bool parseExons(const QStringList& starts, const QStringList& ends, QList<GixRegion>& exons, QString& error) {
    if (starts.size() != ends.size()) {
        error = tr("Number of exon starts and ends does not match: %1 != %2").arg(starts.size()).arg(ends.size());
        return false;
    }
    for (int i = 0; i < starts.size(); i++) {
        bool ok = false;
        const qint64 start = starts.at(i).toLongLong(&ok);
        if (!ok) {
            error = tr("Failed to parse exon start pos : %1").arg(starts.at(i));
            return false;
        }
        const qint64 end = ends.at(i).toLongLong(&ok);
        if (!ok) {
            error = tr("Failed to parse exon end pos : %1").arg(ends.at(i));
            return false;
        }
        if (end < start) {
            error = tr("Negative exon length! Start %1, end: %2").arg(starts.at(i), ends.at(i));
            return false;
        }
        qint64 length = 0;
        if (!lengthBetween(start, end, length)) {
            error = tr("Exon outside the supported coordinates: %1..%2").arg(starts.at(i), ends.at(i));
            return false;
        }
        exons.append(GixRegion(start, length));
    }
    return true;
}

// The last position, computed in this order so that an end near the 64-bit
// limit does not overflow.
qint64 lastPosition(const GixRegion& region) {
    return region.start + (region.length - 1);
}

QString regionText(const GixRegion& region) {
    return QStringLiteral("%1..%2").arg(region.start).arg(lastPosition(region));
}

bool isWithin(const GixRegion& inner, const GixRegion& outer) {
    return inner.start >= outer.start && lastPosition(inner) <= lastPosition(outer);
}

// The feature index holds 32-bit starts and ends, the end one past the last
// position: a region beyond them, or before position 0, is refused rather
// than stored at a wrapped position.
bool isIndexable(const GixRegion& region) {
    // As the end is one past the last position, 2147483646 is the highest last position that still
    // fits.
    return region.start >= kMinIndexedPosition && region.endPos() <= kMaxIndexedPosition;
}

// The fields a record is meant to hold once; a second one is most often the
// next record, whose '>' line is missing.
bool isSingleField(const QByteArray& key) {
    return key == "GN" || key == "LO" || key == "EB" || key == "EE";
}

QString place(qint64 line, const QString& geneName, const QString& detail) {
    QString text = geneName.isEmpty() ? tr("line %1").arg(line) : tr("line %1, gene %2").arg(line).arg(geneName);
    return detail.isEmpty() ? text : tr("%1: %2").arg(text, detail);
}

// Per finding: the warning for one occurrence, %1 the file and %2 its place,
// and for several, %1 the file, %2 the count and %3 the first place.
struct FindingText {
    const char* one;
    const char* many;
};

// Indexed by Finding, so the entries have to stand in the order of its values, one for each below
// FindingCount.
const FindingText kFindingTexts[] = {
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader", "1 coding region of %1 lies outside its gene (%2)"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader", "%2 coding regions of %1 lie outside their gene (first: %3)")},
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader", "1 exon of %1 lies outside its gene (%2)"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader", "%2 exons of %1 lie outside their gene (first: %3)")},
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader", "1 gene of %1 runs past the end of its chromosome (%2)"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader", "%2 genes of %1 run past the end of their chromosome (first: %3)")},
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "1 record of %1 repeats a GN, LO, EB or EE field (%2): is the '>' line ending a record "
                       "missing?"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "%2 records of %1 repeat a GN, LO, EB or EE field (first: %3): is the '>' line ending a "
                       "record missing?")},
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "1 record of %1 has exon starts (EB) without exon ends (EE) and no exons (%2)"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "%2 records of %1 have exon starts (EB) without exon ends (EE) and no exons (first: %3)")},
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "1 gene of %1 has the name of an earlier one (%2): were files run together?"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "%2 genes of %1 have the name of an earlier one (first: %3): were files run together?")},
    {QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "%1 has a header line after its first (%2): were files run together? Its records are all "
                       "stored on one chromosome"),
     QT_TRANSLATE_NOOP("Gix::MorvGeneFormatReader",
                       "%1 has %2 header lines after its first (first: %3): were files run together? Its records are "
                       "all stored on one chromosome")},
};

// A header line quoted in a warning is cut to this many characters.
constexpr int kQuotedLineLength = 60;

} // namespace

GeneHeader MorvGeneFormatReader::readGeneHeader(const GUrl& url, GixOpStatus& os) {
    const QByteArray block = IOAdapterUtils::readFileHeader(url, kHeaderBytes);
    if (block.isEmpty()) {
        os.setError(tr("Failed to read file: %1").arg(url.getURLString()));
        return GeneHeader();
    }
    return parseHeader(block, url.getURLString(), os);
}

MorvGeneFormatReader::MorvGeneFormatReader(IOAdapter* adapter)
    : adapter(adapter) {
}

GeneHeader MorvGeneFormatReader::readHeader(GixOpStatus& os) {
    QByteArray block(kHeaderBytes, Qt::Uninitialized);
    const qint64 read = adapter->readBlock(block.data(), kHeaderBytes);
    if (read < 0 || adapter->hasReadError()) {
        os.setError(QStringLiteral("Unexpected end of file %1").arg(adapter->urlText()));
        return GeneHeader();
    }
    block.resize(static_cast<int>(read));
    const int firstRecord = block.indexOf(kRecordStart);
    qint64 consumed = block.size();
    if (firstRecord > 0) {
        // Moves back to the line feed before the first record: with the record start at 30 in a
        // block of 1000 bytes the skip is -970. Lines between the header and that record are
        // passed over.
        adapter->skip(firstRecord - block.size());
        consumed = firstRecord;
    }
    // Counts only the line feeds left behind. With one header line the count stays at 1, and the
    // line feed before GN, read with the first field, brings it to 2.
    lineNumber = 1 + countLineFeeds(block.constData(), consumed);
    const GeneHeader header = parseHeader(block, adapter->urlText(), os);
    chromosomeLength = header.length;
    return header;
}

// Replaces the length taken from the header in the test for genes past the chromosome's end. It
// has to follow readHeader, which sets the length again.
void MorvGeneFormatReader::setChromosomeLength(qint64 length) {
    chromosomeLength = length;
}

QStringList MorvGeneFormatReader::warnings() const {
    QStringList texts;
    for (int finding = 0; finding < FindingCount; finding++) {
        const Occurrences& found = findings.at(finding);
        if (found.count == 1) {
            texts.append(tr(kFindingTexts[finding].one).arg(adapter->urlText(), found.firstPlace));
        } else if (found.count > 1) {
            texts.append(
                tr(kFindingTexts[finding].many).arg(adapter->urlText(), QString::number(found.count), found.firstPlace));
        }
    }
    return texts;
}

void MorvGeneFormatReader::note(Finding finding, qint64 line, const QString& geneName, const QString& detail) {
    Occurrences& found = findings.at(finding);
    if (found.count++ == 0) {
        found.firstPlace = place(line, geneName, detail);
    }
}

// Looks at the first length bytes only; firstLine is the line on which bytes begins. A '#' counts
// only right after a line feed, so one inside a line is ignored.
void MorvGeneFormatReader::noteHeaderLines(const QByteArray& bytes, qint64 length, qint64 firstLine) {
    for (qint64 at = bytes.indexOf("\n#"); at >= 0 && at < length; at = bytes.indexOf("\n#", at + 1)) {
        qint64 lineEnd = bytes.indexOf('\n', at + 1);
        if (lineEnd < 0 || lineEnd > length) {
            lineEnd = length;
        }
        const QByteArray line = bytes.mid(at + 1, lineEnd - at - 1).trimmed().left(kQuotedLineLength);
        note(HeaderLineInside, firstLine + countLineFeeds(bytes.constData(), at + 1), QString(),
             QString::fromUtf8(line));
    }
}

void MorvGeneFormatReader::setRecordError(qint64 errorLine, const QString& geneName, const QString& message,
                                          GixOpStatus& os) {
    const QString text = geneName.isEmpty() ? message : tr("gene %1: %2").arg(geneName, message);
    IOAdapterUtils::setLineError(adapter, errorLine, text, os);
}

// Reads one record. It ends at a '>' line, at the end of the input or at an error; in the last
// case the fields read so far are returned too, and the caller has to drop them after checking os.
// Between fields lineNumber is the line of the next byte to be read.
QList<MorvGeneFormatReader::Field> MorvGeneFormatReader::readFields(GixOpStatus& os) {
    static const TerminatorSet fieldSeparator = [] {
        TerminatorSet set;
        set.set(static_cast<unsigned char>('~'));
        return set;
    }();
    QList<Field> fields;
    // The gene's name, for messages, as soon as its field is read.
    const auto geneName = [&fields] {
        return !fields.isEmpty() && fields.first().key == "GN" ? fields.first().value : QString();
    };
    QByteArray buffer(kMaxFieldBytes + 1, Qt::Uninitialized);
    while (true) {
        bool separatorFound = false;
        const qint64 length =
            adapter->readUntil(buffer.data(), kMaxFieldBytes, fieldSeparator, TerminatorMode::Include, &separatorFound);
        if (adapter->hasReadError()) {
            os.setError(adapter->getReadError());
            return fields;
        }
        if (length == 0) {
            return fields;
        }
        const QByteArray raw = buffer.left(static_cast<int>(length));
        qint64 textStart = 0;
        while (textStart < raw.size() && TerminatorSets::whitespace().test(static_cast<unsigned char>(raw[textStart]))) {
            textStart++;
        }
        const qint64 fieldLine = lineNumber + countLineFeeds(raw.constData(), textStart);
        // A full buffer without a '~' is a field over the limit, not the end
        // of the input; read on, it would become fields of garbage.
        if (!separatorFound && length == kMaxFieldBytes && !adapter->atEnd()) {
            setRecordError(fieldLine, geneName(), tr("Field is too long: no '~' within %1 bytes").arg(kMaxFieldBytes),
                           os);
            return fields;
        }
        const QByteArray text = (separatorFound ? raw.left(raw.size() - 1) : raw).trimmed();
        // Reading stops only at '~', so this piece holds the '>' line and also the next record up
        // to its first '~'. For a line feed, '>', a line feed and GN ABC~ that is ten bytes with
        // the next record at 2, so the adapter goes back 8 bytes and only the one line feed before
        // '>' is counted.
        if (text.startsWith('>')) {
            const int nextRecord = raw.indexOf(kRecordStart);
            // Stops at the next record, whose bytes are read again by the next call; header lines
            // there would otherwise be noted twice.
            noteHeaderLines(raw, nextRecord >= 0 ? nextRecord : raw.size(), lineNumber);
            if (nextRecord >= 0) {
                adapter->skip(nextRecord - raw.size());
                lineNumber += countLineFeeds(raw.constData(), nextRecord);
            } else if (separatorFound) {
                setRecordError(fieldLine, geneName(), tr("Failed to parse token: %1").arg(QString::fromUtf8(raw)), os);
            }
            return fields;
        }
        noteHeaderLines(raw, raw.size(), lineNumber);
        lineNumber += countLineFeeds(raw.constData(), raw.size());
        // Only white space after the last '~': the input ends the record.
        if (!separatorFound && text.isEmpty()) {
            return fields;
        }
        if (text.size() < kMinFieldBytes) {
            setRecordError(fieldLine, geneName(), tr("Failed to parse token: %1").arg(QString::fromUtf8(raw)), os);
            return fields;
        }
        fields.append(Field{text.left(2), QString::fromUtf8(text.mid(2).trimmed()), fieldLine});
        // A last field without its '~' is ended by the input, and so is the record.
        if (!separatorFound) {
            return fields;
        }
    }
}

// Returns the gene first and then its parts in the order of their fields, or an empty list with an
// error in os. It must be called only while records remain, because a record without fields is an
// error and not a sign of the end.
QList<FeatureWithKeys> MorvGeneFormatReader::readNextGene(GixOpStatus& os) {
    const QList<Field> fields = readFields(os);
    if (os.isCanceledOrFailed()) {
        IOAdapterUtils::preferReadError(adapter, os);
        return {};
    }
    if (fields.isEmpty()) {
        os.setError(tr("Empty record found! %1").arg(adapter->urlText()));
        return {};
    }

    FeatureWithKeys gene;
    QString geneName;
    qint64 geneNameLine = 0;
    // Held until an EE field comes, as exons are made only from both; EB therefore has to stand
    // before its EE.
    QStringList exonStarts;
    // Starts read since the last EE, for the warning on starts without ends.
    qint64 unusedStartsLine = 0;
    QList<FeatureWithKeys> parts;
    // The line of each part's field, for messages about it.
    QList<qint64> partLines;
    qint64 locationLine = 0;
    QList<QByteArray> keysSeen;
    bool repeatsField = false;
    const auto fail = [&](qint64 errorLine, const QString& message) {
        setRecordError(errorLine, geneName, message, os);
        IOAdapterUtils::preferReadError(adapter, os);
        return QList<FeatureWithKeys>();
    };
    for (const Field& field : fields) {
        const qint64 line = field.lineNumber;
        if (isSingleField(field.key)) {
            if (keysSeen.contains(field.key) && !repeatsField) {
                repeatsField = true;
                note(RepeatedField, line, geneName, QString::fromUtf8(field.key));
            }
            keysSeen.append(field.key);
        }
        QString error;
        if (field.key == "GN") {
            // The first name that is not empty serves for messages and for the test for repeated
            // genes, but each GN field adds a key.
            if (geneName.isEmpty()) {
                geneName = field.value;
                geneNameLine = line;
            }
            gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kName), field.value));
        } else if (field.key == "DE") {
            gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kNote), field.value));
        } else if (field.key == "AC") {
            gene.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kAccession), field.value));
        } else if (field.key == "LO") {
            // The first token is not read: files write anything there.
            const QStringList tokens = field.value.split(QLatin1Char(' '));
            // Four tokens split at single blanks: an unread one, the strand, the coding region and
            // the gene's region. x + 120..180 100..200 gives a gene at 100..200 with coding region
            // 120..180. Two blanks in a row make an empty token and so a wrong count.
            if (tokens.size() != 4) {
                return fail(line, tr("Failed to parse line, token: %1, data: %2")
                                      .arg(QString::fromUtf8(field.key), field.value));
            }
            const GixStrand strand = tokens.at(1) == QLatin1String("-") ? GixStrand::Complementary : GixStrand::Direct;
            GixRegion geneRegion;
            GixRegion codingRegion;
            if (!parseRegion(tokens.at(3), geneRegion, error) || !parseRegion(tokens.at(2), codingRegion, error)) {
                return fail(line, error);
            }
            gene.feature.location = GixFeatureLocation(strand, geneRegion);
            locationLine = line;
            FeatureWithKeys coding;
            coding.feature.location = GixFeatureLocation(strand, codingRegion);
            // This key is what tells the coding region from an exon in the checks below, so it
            // must not be dropped, nor exons be given keys.
            coding.keys.append(GixFeatureKey(QLatin1String(GeneRecordKeys::kName),
                                           QLatin1String(GeneRecordKeys::kCodingRegionName)));
            parts.append(coding);
            partLines.append(line);
        } else if (field.key == "EB") {
            exonStarts = splitPositions(field.value);
            unusedStartsLine = exonStarts.isEmpty() ? 0 : line;
        } else if (field.key == "EE") {
            QList<GixRegion> exons;
            if (!parseExons(exonStarts, splitPositions(field.value), exons, error)) {
                return fail(line, error);
            }
            for (const GixRegion& exon : std::as_const(exons)) {
                FeatureWithKeys part;
                // Exons are stored as direct whatever strand LO gives; the strand is found on the
                // gene and the coding region.
                part.feature.location = GixFeatureLocation(GixStrand::Direct, exon);
                parts.append(part);
                partLines.append(line);
            }
            unusedStartsLine = 0;
        }
    }

    if (locationLine == 0) {
        return fail(fields.first().lineNumber, tr("the record has no location (LO field), so no region to store"));
    }
    const GixRegion& geneRegion = gene.feature.location.region;
    // The tests that refuse a record come before the ones below that only note a finding, so a
    // refused record adds no notes about its regions.
    if (!isIndexable(geneRegion)) {
        return fail(locationLine, tr("a region outside the supported coordinates: %1").arg(regionText(geneRegion)));
    }
    for (int i = 0; i < parts.size(); i++) {
        const GixRegion& region = parts.at(i).feature.location.region;
        if (!isIndexable(region)) {
            return fail(partLines.at(i), tr("a region outside the supported coordinates: %1").arg(regionText(region)));
        }
    }

    for (int i = 0; i < parts.size(); i++) {
        const GixRegion& region = parts.at(i).feature.location.region;
        // The part stays in the result all the same: with a gene at 100..200 an exon at 190..210
        // is noted and still returned.
        if (!isWithin(region, geneRegion)) {
            // Only the coding region has a key.
            note(parts.at(i).keys.isEmpty() ? ExonOutsideGene : CodingRegionOutsideGene, partLines.at(i), geneName,
                 tr("%1 not within %2").arg(regionText(region), regionText(geneRegion)));
        }
    }
    // A gene that ends on the last base fits: with length 1000 an end of 1000 passes and 1001 is
    // noted.
    if (lastPosition(geneRegion) > chromosomeLength) {
        note(GenePastChromosomeEnd, locationLine, geneName,
             tr("%1 ends past base %2").arg(regionText(geneRegion)).arg(chromosomeLength));
    }
    if (unusedStartsLine != 0) {
        note(ExonStartsWithoutEnds, unusedStartsLine, geneName);
    }
    // Names are added only for records that passed the tests above, and a name used three times
    // counts as two findings. Genes without a name are not compared.
    if (!geneName.isEmpty()) {
        if (geneNames.contains(geneName)) {
            note(RepeatedGene, geneNameLine, geneName);
        } else {
            geneNames.insert(geneName);
        }
    }
    QList<FeatureWithKeys> output{gene};
    output.append(parts);
    IOAdapterUtils::preferReadError(adapter, os);
    return output;
}

} // namespace Gix
