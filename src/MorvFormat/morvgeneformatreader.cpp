#include "MorvFormat/morvgeneformatreader.h"

#include <QByteArray>

#include <limits>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"

namespace Gix {

namespace {

const QByteArray kRecordStart("\nGN ");
constexpr int kMinFieldBytes = 4;
// Feature locations are indexed as 32-bit start and end; a position before
// the first base is a damaged record, not a location.
constexpr qint64 kMinIndexedPosition = 0;
constexpr qint64 kMaxIndexedPosition = std::numeric_limits<qint32>::max();

struct Field {
    QByteArray key;
    QString value;
};

QString tr(const char* text) {
    return MorvGeneFormatReader::tr(text);
}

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

// Reads the fields of one record; an empty list at the end of the input.
QList<Field> readFields(IOAdapter* adapter, GixOpStatus& os) {
    static const TerminatorSet fieldSeparator = [] {
        TerminatorSet set;
        set.set(static_cast<unsigned char>('~'));
        return set;
    }();
    QList<Field> fields;
    const int maxFieldBytes = MorvGeneFormatReader::kMaxFieldBytes;
    QByteArray buffer(maxFieldBytes + 1, Qt::Uninitialized);
    while (true) {
        bool separatorFound = false;
        const qint64 length =
            adapter->readUntil(buffer.data(), maxFieldBytes, fieldSeparator, TerminatorMode::Include, &separatorFound);
        if (adapter->hasReadError()) {
            os.setError(adapter->getReadError());
            return fields;
        }
        if (length == 0) {
            return fields;
        }
        // A full buffer without a '~' is a field over the limit, not the end
        // of the input; read on, it would become fields of garbage.
        if (!separatorFound && length == maxFieldBytes && !adapter->atEnd()) {
            os.setError(tr("Field is too long: no '~' within %1 bytes").arg(maxFieldBytes));
            return fields;
        }
        const QByteArray raw = buffer.left(static_cast<int>(length));
        const QByteArray text = (separatorFound ? raw.left(raw.size() - 1) : raw).trimmed();
        if (text.startsWith('>')) {
            const int nextRecord = raw.indexOf(kRecordStart);
            if (nextRecord >= 0) {
                adapter->skip(nextRecord - raw.size());
            } else if (separatorFound) {
                os.setError(tr("Failed to parse token: %1").arg(QString::fromUtf8(raw)));
            }
            return fields;
        }
        if (text.size() < kMinFieldBytes) {
            os.setError(tr("Failed to parse token: %1").arg(QString::fromUtf8(raw)));
            return fields;
        }
        fields.append(Field{text.left(2), QString::fromUtf8(text.mid(2).trimmed())});
    }
}

// end - start + 1 for end >= start; false when that does not fit in 64 bits,
// as with 19-digit positions of opposite signs.
bool lengthBetween(qint64 start, qint64 end, qint64& length) {
    qint64 span = 0;
    if (__builtin_sub_overflow(end, start, &span) || span == std::numeric_limits<qint64>::max()) {
        return false;
    }
    length = span + 1;
    return true;
}

bool parseRegion(const QString& text, GixRegion& region, GixOpStatus& os) {
    const int firstDot = text.indexOf(QLatin1Char('.'));
    const int lastDot = text.lastIndexOf(QLatin1Char('.'));
    if (firstDot <= 0 || lastDot <= firstDot) {
        os.setError(tr("Invalid region: %1").arg(text));
        return false;
    }
    bool ok = false;
    const qint64 start = text.left(firstDot).trimmed().toLongLong(&ok);
    if (!ok) {
        os.setError(tr("Failed to parse region start pos : %1").arg(text));
        return false;
    }
    const qint64 end = text.mid(lastDot + 1).toLongLong(&ok);
    if (!ok) {
        os.setError(tr("Failed to parse region end pos : %1").arg(text));
        return false;
    }
    // Both are 64-bit: compare before subtracting so the length cannot overflow.
    if (end < start) {
        os.setError(tr("Negative region length: %1").arg(text));
        return false;
    }
    qint64 length = 0;
    if (!lengthBetween(start, end, length)) {
        os.setError(tr("Region outside the supported coordinates: %1").arg(text));
        return false;
    }
    region = GixRegion(start, length);
    return true;
}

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

void appendExons(const QStringList& starts, const QStringList& ends, QList<FeatureWithKeys>& output, GixOpStatus& os) {
    if (starts.size() != ends.size()) {
        os.setError(tr("Number of exon starts and ends does not match: %1 != %2").arg(starts.size()).arg(ends.size()));
        return;
    }
    for (int i = 0; i < starts.size(); i++) {
        bool ok = false;
        const qint64 start = starts.at(i).toLongLong(&ok);
        if (!ok) {
            os.setError(tr("Failed to parse exon start pos : %1").arg(starts.at(i)));
            return;
        }
        const qint64 end = ends.at(i).toLongLong(&ok);
        if (!ok) {
            os.setError(tr("Failed to parse exon end pos : %1").arg(ends.at(i)));
            return;
        }
        if (end < start) {
            os.setError(tr("Negative exon length! Start %1, end: %2").arg(starts.at(i), ends.at(i)));
            return;
        }
        qint64 length = 0;
        if (!lengthBetween(start, end, length)) {
            os.setError(tr("Exon outside the supported coordinates: %1..%2").arg(starts.at(i), ends.at(i)));
            return;
        }
        FeatureWithKeys exon;
        exon.feature.location = GixFeatureLocation(GixStrand::Direct, GixRegion(start, length));
        output.append(exon);
    }
}

// The feature index holds 32-bit positions: a record beyond them, or before
// position 0, is refused rather than stored at a wrapped position.
void checkIndexable(const QList<FeatureWithKeys>& features, const QString& geneName, const QString& urlText,
                    GixOpStatus& os) {
    for (const FeatureWithKeys& entry : features) {
        const GixRegion& region = entry.feature.location.region;
        if (region.start < kMinIndexedPosition || region.endPos() > kMaxIndexedPosition) {
            os.setError(tr("Gene %1 in %2 has a region outside the supported coordinates: %3..%4")
                            .arg(geneName, urlText)
                            .arg(region.start)
                            // The last position, in this order so that an end
                            // near the 64-bit limit does not overflow.
                            .arg(region.start + (region.length - 1)));
            return;
        }
    }
}

} // namespace

GeneHeader MorvGeneFormatReader::readGeneHeader(const GUrl& url, GixOpStatus& os) {
    const QByteArray block = IOAdapterUtils::readFileHeader(url, kHeaderBytes);
    if (block.isEmpty()) {
        os.setError(tr("Failed to read file: %1").arg(url.getURLString()));
        return GeneHeader();
    }
    return parseHeader(block, url.getURLString(), os);
}

GeneHeader MorvGeneFormatReader::readGeneHeader(IOAdapter* adapter, GixOpStatus& os) {
    QByteArray block(kHeaderBytes, Qt::Uninitialized);
    const qint64 read = adapter->readBlock(block.data(), kHeaderBytes);
    if (read < 0 || adapter->hasReadError()) {
        os.setError(QStringLiteral("Unexpected end of file %1").arg(adapter->urlText()));
        return GeneHeader();
    }
    block.resize(static_cast<int>(read));
    const int firstRecord = block.indexOf(kRecordStart);
    if (firstRecord > 0) {
        adapter->skip(firstRecord - block.size());
    }
    return parseHeader(block, adapter->urlText(), os);
}

QList<FeatureWithKeys> MorvGeneFormatReader::readNextGene(IOAdapter* adapter, GixOpStatus& os) {
    const QList<Field> fields = readFields(adapter, os);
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
    for (const Field& field : fields) {
        if (os.isCanceledOrFailed()) {
            break;
        }
        if (field.key == "GN") {
            geneName = field.value;
            gene.keys.append(GixFeatureKey(QStringLiteral("name"), field.value));
        } else if (field.key == "DE") {
            gene.keys.append(GixFeatureKey(QStringLiteral("note"), field.value));
        } else if (field.key == "AC") {
            gene.keys.append(GixFeatureKey(QStringLiteral("accession"), field.value));
        } else if (field.key == "LO") {
            const QStringList tokens = field.value.split(QLatin1Char(' '));
            if (tokens.size() != 4) {
                os.setError(tr("Failed to parse line, token: %1, data: %2").arg(QString::fromUtf8(field.key), field.value));
                break;
            }
            const GixStrand strand = tokens.at(1) == QLatin1String("-") ? GixStrand::Complementary : GixStrand::Direct;
            GixRegion geneRegion;
            GixRegion codingRegion;
            if (!parseRegion(tokens.at(3), geneRegion, os) || !parseRegion(tokens.at(2), codingRegion, os)) {
                break;
            }
            gene.feature.location = GixFeatureLocation(strand, geneRegion);
            FeatureWithKeys coding;
            coding.feature.location = GixFeatureLocation(strand, codingRegion);
            coding.keys.append(GixFeatureKey(QStringLiteral("name"), QStringLiteral("CDS")));
            parts.append(coding);
        } else if (field.key == "EB") {
            exonStarts = splitPositions(field.value);
        } else if (field.key == "EE") {
            appendExons(exonStarts, splitPositions(field.value), parts, os);
        }
    }
    QList<FeatureWithKeys> output{gene};
    output.append(parts);
    if (!os.isCanceledOrFailed()) {
        checkIndexable(output, geneName, adapter->urlText(), os);
    }
    IOAdapterUtils::preferReadError(adapter, os);
    return output;
}

} // namespace Gix
