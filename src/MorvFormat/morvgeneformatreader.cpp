/*
 * Reads gene records made of fields that end in '~', one record per call, and turns a record into
 * a gene feature followed by its parts. readHeader has to come first: it parses the '#' line,
 * places the adapter at the first record and sets the header, the accepted chromosome names and
 * the line number that later calls rely on. readNextGene then has readFields split one record, and
 * checks the positions against the gene and the chromosome before it returns them. Where a read
 * runs on into the next record, the adapter is stepped back to that record's start.
 */
#include "MorvFormat/morvgeneformatreader.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixCore/util/terminatorsets.h"
#include "MorvFormat/chromosomenameresolver.h"

namespace Gix {

namespace {

// The newline is part of the match, so the adapter is put back on it and the next read takes it as
// leading white space.
const QByteArray kRecordStart("\nGN ");
// Two key letters, a separator and one character of value: `GN x` just passes, and a key with an
// empty value is refused.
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

// Wants a first line of '#' and three tokens parted by single blanks. The name is filled in before
// the tokens are counted, so it can be set even on failure. `#chr1 1,000 bp` gives the name `chr1`
// and the length 1000, as non-digits in the second token are dropped.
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
    // The second test keeps the + 1 below from overflowing. Both ends count, so 100 to 200 gives
    // 101.
    if (__builtin_sub_overflow(end, start, &span) || span == std::numeric_limits<qint64>::max()) {
        return false;
    }
    length = span + 1;
    return true;
}

// Takes `start..end`, both ends included: in `100..200` the dots are at 3 and 4, and the region
// starts at 100 with length 101. A single dot is refused, as the first and the last are then the
// same. On failure the region is left as it was and the error says why.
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

// Drops empty entries, so a trailing comma adds nothing: `10,20,` gives two positions.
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

// Pairs starts and ends by their place in the lists; equal positions make an exon of length 1.
// Exons are appended as they are parsed, so after a failure the list may hold the earlier ones and
// must be dropped.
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

// Compares last positions, so an exon that ends on the gene's last base is still inside.
bool isWithin(const GixRegion& inner, const GixRegion& outer) {
    return inner.start >= outer.start && lastPosition(inner) <= lastPosition(outer);
}

// The feature index holds 32-bit positions: a region beyond them, or before
// position 0, is refused rather than stored at a wrapped position.
bool isIndexable(const GixRegion& region) {
    return region.start >= kMinIndexedPosition && lastPosition(region) <= kMaxIndexedPosition;
}

// A key that a record holds once: a second one is the start of the next
// record, whose '>' line is missing.
bool isSingleField(const QByteArray& key) {
    return key == "GN" || key == "LO" || key == "EB" || key == "EE";
}

} // namespace

// Reads through the URL and not the adapter, so the reading position and the line number stay as
// they are.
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
    // A file may be shorter than the block; the buffer shrinks to what was read, so the searches
    // below do not see uninitialized bytes.
    block.resize(static_cast<int>(read));
    const int firstRecord = block.indexOf(kRecordStart);
    qint64 consumed = block.size();
    if (firstRecord > 0) {
        // Steps back to the newline before the first `GN `: a match at 40 in a block of 1000 bytes
        // skips by -960.
        adapter->skip(firstRecord - block.size());
        consumed = firstRecord;
    }
    // The newline stepped back to is not counted here, since the first readFields call reads it
    // again and counts it then.
    lineNumber = 1 + countLineFeeds(block.constData(), consumed);
    header = parseHeader(block, adapter->urlText(), os);
    // The names by which a location may call this chromosome; readNextGene refuses a record that
    // uses another.
    headerNames = ChromosomeNameResolver::variantsOf(header.sequenceName);
    return header;
}

void MorvGeneFormatReader::setRecordError(qint64 errorLine, const QString& geneName, const QString& message,
                                          GixOpStatus& os) {
    const QString text = geneName.isEmpty() ? message : tr("gene %1: %2").arg(geneName, message);
    IOAdapterUtils::setLineError(adapter, errorLine, text, os);
}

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
        // The '~' is included, so the size of the raw bytes tells exactly how far the adapter has
        // moved, which the step back below relies on.
        const qint64 length =
            adapter->readUntil(buffer.data(), kMaxFieldBytes, fieldSeparator, TerminatorMode::Include, &separatorFound);
        if (adapter->hasReadError()) {
            os.setError(adapter->getReadError());
            return fields;
        }
        // The end of the input is no error at this level; readNextGene decides what a record
        // without fields or without a location means.
        if (length == 0) {
            return fields;
        }
        const QByteArray raw = buffer.left(static_cast<int>(length));
        qint64 textStart = 0;
        while (textStart < raw.size() && TerminatorSets::whitespace().test(static_cast<unsigned char>(raw[textStart]))) {
            textStart++;
        }
        // The newline after the previous '~' comes with this read, so the field's own line is
        // found by counting past the leading white space.
        const qint64 fieldLine = lineNumber + countLineFeeds(raw.constData(), textStart);
        // A full buffer without a '~' is a field over the limit, not the end
        // of the input; read on, it would become fields of garbage.
        if (!separatorFound && length == kMaxFieldBytes && !adapter->atEnd()) {
            setRecordError(fieldLine, geneName(), tr("Field is too long: no '~' within %1 bytes").arg(kMaxFieldBytes),
                           os);
            return fields;
        }
        const QByteArray text = (separatorFound ? raw.left(raw.size() - 1) : raw).trimmed();
        if (text.startsWith('>')) {
            // The '>' line has no '~' of its own, so this read ran on into the next record's first
            // field. In `\n>\nGN ABC~`, 10 bytes, the match is at 2: the adapter goes back by 8
            // and one newline is counted, which leaves the next record whole.
            const int nextRecord = raw.indexOf(kRecordStart);
            if (nextRecord >= 0) {
                adapter->skip(nextRecord - raw.size());
                lineNumber += countLineFeeds(raw.constData(), nextRecord);
            } else if (separatorFound) {
                // A '~' was found, so something follows the '>', but it does not begin with a `GN
                // ` line. Without a '~' the '>' is taken as the end of the last record and passes.
                setRecordError(fieldLine, geneName(), tr("Failed to parse token: %1").arg(QString::fromUtf8(raw)), os);
            }
            return fields;
        }
        // Counted after fieldLine is taken, so that lineNumber now stands for the start of the
        // next read.
        lineNumber += countLineFeeds(raw.constData(), raw.size());
        if (!separatorFound) {
            // White space after the last '~' is the end of a file whose
            // last record has no '>' line; anything else is a field cut off.
            if (!text.isEmpty()) {
                setRecordError(fieldLine, geneName(),
                               tr("the record is cut off: its last field has no closing '~': %1")
                                   .arg(QString::fromUtf8(text)),
                               os);
            }
            return fields;
        }
        if (text.size() < kMinFieldBytes) {
            setRecordError(fieldLine, geneName(), tr("Failed to parse token: %1").arg(QString::fromUtf8(raw)), os);
            return fields;
        }
        // The key is cut by position and not at a blank: `GN ABC` gives the key `GN` and the value
        // `ABC`.
        fields.append(Field{text.left(2), QString::fromUtf8(text.mid(2).trimmed()), fieldLine});
    }
}

// Gives the gene first, then its parts in the order of their fields, or an empty list with the
// error set. A call at the end of the input finds no fields and fails as an empty record.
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
    QStringList exonStarts;
    QList<FeatureWithKeys> parts;
    // The line of each part's field, for messages about it.
    QList<qint64> partLines;
    // 0 means that the field has not been seen. Line numbers start at 1, so the two cannot be
    // mixed up.
    qint64 locationLine = 0;
    qint64 exonStartsLine = 0;
    qint64 exonEndsLine = 0;
    QList<QByteArray> keysSeen;
    // Captures geneName by reference, so a message names the gene if its GN field has been handled
    // by then.
    const auto fail = [&](qint64 errorLine, const QString& message) {
        setRecordError(errorLine, geneName, message, os);
        IOAdapterUtils::preferReadError(adapter, os);
        return QList<FeatureWithKeys>();
    };
    for (const Field& field : fields) {
        const qint64 line = field.lineNumber;
        if (isSingleField(field.key)) {
            // Without this test a missing '>' would merge two genes into one. DE and AC are not
            // tested: they may repeat, and a repeat adds another key.
            if (keysSeen.contains(field.key)) {
                return fail(line, tr("a second %1 field in one record: is the '>' line ending the record missing?")
                                      .arg(QString::fromUtf8(field.key)));
            }
            keysSeen.append(field.key);
        }
        QString error;
        if (field.key == "GN") {
            geneName = field.value;
            gene.keys.append(GixFeatureKey(QStringLiteral("name"), field.value));
        } else if (field.key == "DE") {
            gene.keys.append(GixFeatureKey(QStringLiteral("note"), field.value));
        } else if (field.key == "AC") {
            gene.keys.append(GixFeatureKey(QStringLiteral("accession"), field.value));
        } else if (field.key == "LO") {
            // The tokens are chromosome, strand, coding region and gene region, parted by single
            // blanks: `chr1 + 150..180 100..200` is a gene of 101 bases with a coding region of
            // 31.
            const QStringList tokens = field.value.split(QLatin1Char(' '));
            if (tokens.size() != 4) {
                return fail(line, tr("Failed to parse line, token: %1, data: %2")
                                      .arg(QString::fromUtf8(field.key), field.value));
            }
            // A record of another chromosome is a file put together from
            // several: its positions are not this chromosome's.
            if (!headerNames.contains(tokens.at(0))) {
                return fail(line, tr("the location is on chromosome %1, but the file's header names %2")
                                      .arg(tokens.at(0), header.sequenceName));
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
            coding.keys.append(GixFeatureKey(QStringLiteral("name"), QStringLiteral("CDS")));
            parts.append(coding);
            partLines.append(line);
        } else if (field.key == "EB") {
            // Kept until EE arrives, where the exons are built, so EB has to come first; an EE
            // with positions and no EB before it fails on unequal counts.
            exonStarts = splitPositions(field.value);
            exonStartsLine = line;
        } else if (field.key == "EE") {
            QList<GixRegion> exons;
            if (!parseExons(exonStarts, splitPositions(field.value), exons, error)) {
                return fail(line, error);
            }
            for (const GixRegion& exon : std::as_const(exons)) {
                FeatureWithKeys part;
                // Exons are stored as direct whatever the gene's strand; the gene and its coding
                // region carry the strand from the LO field.
                part.feature.location = GixFeatureLocation(GixStrand::Direct, exon);
                parts.append(part);
                partLines.append(line);
            }
            exonEndsLine = line;
        }
    }

    // The checks below need the gene's region, which is set by LO alone.
    if (locationLine == 0) {
        return fail(fields.first().lineNumber, tr("the record has no location (LO field): is it cut off?"));
    }
    // Exons are built when EE is read, so without this check the starts would be dropped
    // unnoticed.
    if (exonStartsLine != 0 && exonEndsLine == 0) {
        return fail(exonStartsLine, tr("exon starts (EB) without exon ends (EE): is the record cut off?"));
    }
    const GixRegion& geneRegion = gene.feature.location.region;
    // The range checks wait until the whole record is read, since EB and EE may come before LO and
    // the exons cannot be compared with the gene until then.
    if (!isIndexable(geneRegion)) {
        return fail(locationLine, tr("a region outside the supported coordinates: %1").arg(regionText(geneRegion)));
    }
    for (int i = 0; i < parts.size(); i++) {
        const GixRegion& region = parts.at(i).feature.location.region;
        if (!isIndexable(region)) {
            return fail(partLines.at(i), tr("a region outside the supported coordinates: %1").arg(regionText(region)));
        }
        if (!isWithin(region, geneRegion)) {
            // Only the coding region has a key.
            const QString part = parts.at(i).keys.isEmpty() ? tr("the exon %1") : tr("the coding region %1");
            return fail(partLines.at(i), tr("%1 is not within the gene %2")
                                             .arg(part.arg(regionText(region)), regionText(geneRegion)));
        }
    }
    // The end may equal the length: on a chromosome of 1000 bases a gene ending at 1000 passes and
    // one ending at 1001 fails. A header length that was read as 0 refuses a gene that ends above
    // 0.
    if (lastPosition(geneRegion) > header.length) {
        return fail(locationLine, tr("the gene %1 runs past the end of chromosome %2 (%3 bases)")
                                      .arg(regionText(geneRegion), header.sequenceName)
                                      .arg(header.length));
    }
    QList<FeatureWithKeys> output{gene};
    output.append(parts);
    IOAdapterUtils::preferReadError(adapter, os);
    return output;
}

} // namespace Gix
