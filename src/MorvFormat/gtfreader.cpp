#include "MorvFormat/gtfreader.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "MorvFormat/annotationlinereader.h"
#include "MorvFormat/annotationstringtable.h"

namespace Gix {

namespace {

constexpr int kColumnCount = 9;
constexpr quint32 kNone = AnnotationStringTable::kNone;
// Of a malformed attribute, the part a message shows.
constexpr qsizetype kMaxQuotedBytes = 100;

QString tr(const char* text) {
    return GtfReader::tr(text);
}

enum class LineKind { Transcript, Exon, Cds, Other };

LineKind kindOf(QByteArrayView feature) {
    if (feature == "exon") {
        return LineKind::Exon;
    }
    if (feature == "CDS") {
        return LineKind::Cds;
    }
    if (feature == "transcript") {
        return LineKind::Transcript;
    }
    return LineKind::Other;
}

// The attributes a transcript takes; empty when the line has none.
struct Attributes {
    QByteArrayView transcriptId;
    QByteArrayView geneId;
    QByteArrayView geneName;
    QByteArrayView transcriptType;
    QByteArrayView transcriptBiotype;
};

void keepFirst(QByteArrayView& field, QByteArrayView value) {
    if (field.isNull()) {
        field = value;
    }
}

bool isSpace(char c) {
    return c == ' ';
}

// Pairs of a key and a value, quoted or bare, each ended by ';' (the last
// one may lack it). False with the bad pair in `badPart` when the column
// is of another shape.
bool parseAttributes(QByteArrayView column, Attributes& attributes, QByteArrayView& badPart) {
    if (column == ".") {
        return true;
    }
    const qsizetype size = column.size();
    qsizetype i = 0;
    while (true) {
        while (i < size && isSpace(column[i])) {
            i++;
        }
        if (i == size) {
            return true;
        }
        if (column[i] == ';') {
            i++;
            continue;
        }
        const qsizetype keyStart = i;
        auto fail = [&] {
            const qsizetype end = column.indexOf(';', keyStart);
            badPart = column.sliced(keyStart, std::min(end < 0 ? size - keyStart : end - keyStart, kMaxQuotedBytes));
            return false;
        };
        while (i < size && !isSpace(column[i]) && column[i] != ';' && column[i] != '"') {
            i++;
        }
        const QByteArrayView key = column.sliced(keyStart, i - keyStart);
        while (i < size && isSpace(column[i])) {
            i++;
        }
        if (key.isEmpty() || i == size || column[i] == ';') {
            return fail();
        }
        QByteArrayView value;
        if (column[i] == '"') {
            const qsizetype close = column.indexOf('"', i + 1);
            if (close < 0) {
                return fail();
            }
            value = column.sliced(i + 1, close - i - 1);
            i = close + 1;
            while (i < size && isSpace(column[i])) {
                i++;
            }
            if (i < size && column[i] != ';') {
                return fail();
            }
        } else {
            const qsizetype valueStart = i;
            while (i < size && column[i] != ';') {
                i++;
            }
            qsizetype valueEnd = i;
            while (isSpace(column[valueEnd - 1])) {
                valueEnd--;
            }
            value = column.sliced(valueStart, valueEnd - valueStart);
        }
        if (i < size) {
            i++;
        }
        if (key == "transcript_id") {
            keepFirst(attributes.transcriptId, value);
        } else if (key == "gene_id") {
            keepFirst(attributes.geneId, value);
        } else if (key == "gene_name") {
            keepFirst(attributes.geneName, value);
        } else if (key == "transcript_type") {
            keepFirst(attributes.transcriptType, value);
        } else if (key == "transcript_biotype") {
            keepFirst(attributes.transcriptBiotype, value);
        }
    }
}

// The transcripts of a whole file, a few words each; their exon and CDS
// lines are kept in one array in file order.
class TranscriptCollector {
public:
    explicit TranscriptCollector(const AnnotationLineReader& lines)
        : lines(lines) {
    }

    void addLine(LineKind kind, QByteArrayView chromosome, qint64 start, qint64 end, GixStrand strand,
                 const Attributes& attributes, GixOpStatus& os);
    // Hands the transcripts on; the number handed on.
    qint64 emitTranscripts(const TranscriptSink& sink, GixOpStatus& os);

private:
    struct Transcript {
        qint64 lineNumber = 0;
        quint32 chromosome = kNone;
        quint32 geneId = kNone;
        quint32 geneName = kNone;
        quint32 type = kNone;
        qint32 start = 0;
        qint32 end = 0;
        qint32 codingStart = 0;
        qint32 codingEnd = -1;
        quint32 exonCount = 0;
        quint32 cdsCount = 0;
        GixStrand strand = GixStrand::Direct;
    };

    struct Part {
        quint32 transcript;
        qint32 start;
        qint32 end;
        bool cds;
    };

    quint32 chromosomeOf(QByteArrayView name);
    quint32 transcriptOf(quint32 chromosome, QByteArrayView transcriptId);
    QByteArrayView transcriptIdOf(quint32 transcript) const { return keys.at(transcript).sliced(sizeof(quint32)); }
    void fillNames(Transcript& transcript, const Attributes& attributes);
    void buildTranscript(quint32 index, const std::vector<quint32>& partOrder, size_t firstPart,
                         AnnotatedTranscript& result);

    const AnnotationLineReader& lines;
    AnnotationStringTable chromosomes;
    // The chromosome's number, then the transcript id: a transcript's
    // number is that of its key.
    AnnotationStringTable keys;
    AnnotationStringTable geneIds;
    AnnotationStringTable geneNames;
    AnnotationStringTable types;
    std::vector<Transcript> transcripts;
    std::vector<Part> parts;
    QByteArray keyBuffer;
    // Consecutive lines mostly belong to one transcript on one chromosome.
    quint32 lastChromosome = kNone;
    quint32 lastTranscript = kNone;
    std::vector<QString> chromosomeTexts;
};

quint32 TranscriptCollector::chromosomeOf(QByteArrayView name) {
    if (lastChromosome == kNone || chromosomes.at(lastChromosome) != name) {
        lastChromosome = chromosomes.intern(name);
    }
    return lastChromosome;
}

quint32 TranscriptCollector::transcriptOf(quint32 chromosome, QByteArrayView transcriptId) {
    if (lastTranscript != kNone && transcripts[lastTranscript].chromosome == chromosome &&
        transcriptIdOf(lastTranscript) == transcriptId) {
        return lastTranscript;
    }
    keyBuffer.resize(qsizetype(sizeof(quint32)) + transcriptId.size());
    std::memcpy(keyBuffer.data(), &chromosome, sizeof(quint32));
    std::memcpy(keyBuffer.data() + sizeof(quint32), transcriptId.data(), static_cast<size_t>(transcriptId.size()));
    lastTranscript = keys.intern(keyBuffer);
    return lastTranscript;
}

void TranscriptCollector::fillNames(Transcript& transcript, const Attributes& attributes) {
    if (transcript.geneId == kNone && !attributes.geneId.isNull()) {
        transcript.geneId = geneIds.intern(attributes.geneId);
    }
    if (transcript.geneName == kNone && !attributes.geneName.isNull()) {
        transcript.geneName = geneNames.intern(attributes.geneName);
    }
    if (transcript.type == kNone) {
        const QByteArrayView type =
            !attributes.transcriptType.isNull() ? attributes.transcriptType : attributes.transcriptBiotype;
        if (!type.isNull()) {
            transcript.type = types.intern(type);
        }
    }
}

void TranscriptCollector::addLine(LineKind kind, QByteArrayView chromosome, qint64 start, qint64 end, GixStrand strand,
                                  const Attributes& attributes, GixOpStatus& os) {
    const quint32 index = transcriptOf(chromosomeOf(chromosome), attributes.transcriptId);
    if (index == transcripts.size()) {
        Transcript created;
        created.lineNumber = lines.lineNumber();
        created.chromosome = lastChromosome;
        created.strand = strand;
        created.start = static_cast<qint32>(start);
        created.end = static_cast<qint32>(end);
        transcripts.push_back(created);
    }
    Transcript& transcript = transcripts[index];
    if (transcript.strand != strand) {
        lines.setLineError(tr("The strand of transcript %1 differs from that of its line %2")
                               .arg(QString::fromUtf8(attributes.transcriptId))
                               .arg(transcript.lineNumber),
                           os);
        return;
    }
    fillNames(transcript, attributes);
    transcript.start = std::min(transcript.start, static_cast<qint32>(start));
    transcript.end = std::max(transcript.end, static_cast<qint32>(end));
    if (kind == LineKind::Transcript) {
        return;
    }
    const bool cds = kind == LineKind::Cds;
    parts.push_back(Part{index, static_cast<qint32>(start), static_cast<qint32>(end), cds});
    if (!cds) {
        transcript.exonCount++;
        return;
    }
    if (transcript.cdsCount++ == 0) {
        transcript.codingStart = static_cast<qint32>(start);
        transcript.codingEnd = static_cast<qint32>(end);
    } else {
        transcript.codingStart = std::min(transcript.codingStart, static_cast<qint32>(start));
        transcript.codingEnd = std::max(transcript.codingEnd, static_cast<qint32>(end));
    }
}

void TranscriptCollector::buildTranscript(quint32 index, const std::vector<quint32>& partOrder, size_t firstPart,
                                          AnnotatedTranscript& result) {
    const Transcript& transcript = transcripts[index];
    if (chromosomeTexts.size() <= transcript.chromosome) {
        chromosomeTexts.resize(transcript.chromosome + 1);
    }
    QString& chromosome = chromosomeTexts[transcript.chromosome];
    if (chromosome.isNull()) {
        chromosome = chromosomes.text(transcript.chromosome);
    }
    result.chromosome = chromosome;
    result.transcriptId = QString::fromUtf8(transcriptIdOf(index));
    result.geneId = transcript.geneId == kNone ? QString() : geneIds.text(transcript.geneId);
    result.geneName = transcript.geneName == kNone ? result.geneId : geneNames.text(transcript.geneName);
    result.type = transcript.type == kNone ? QString() : types.text(transcript.type);
    result.strand = transcript.strand;
    result.start = transcript.start;
    result.end = transcript.end;
    result.lineNumber = transcript.lineNumber;
    if (transcript.cdsCount > 0) {
        result.codingStart = transcript.codingStart;
        result.codingEnd = transcript.codingEnd;
    }
    // Without exon lines the CDS lines are the exons.
    const bool exonsFromCds = transcript.exonCount == 0;
    const size_t partCount = size_t(transcript.exonCount) + transcript.cdsCount;
    result.exons.reserve(exonsFromCds ? transcript.cdsCount : transcript.exonCount);
    for (size_t i = firstPart; i < firstPart + partCount; i++) {
        const Part& part = parts[partOrder[i]];
        if (part.cds == exonsFromCds) {
            result.exons.push_back(AnnotatedTranscript::Interval{part.start, part.end});
        }
    }
    std::sort(result.exons.begin(), result.exons.end(),
              [](const AnnotatedTranscript::Interval& a, const AnnotatedTranscript::Interval& b) {
                  return a.start != b.start ? a.start < b.start : a.end < b.end;
              });
}

qint64 TranscriptCollector::emitTranscripts(const TranscriptSink& sink, GixOpStatus& os) {
    // The parts grouped by transcript, each group in file order.
    std::vector<size_t> groupStart(transcripts.size() + 1, 0);
    for (const Part& part : parts) {
        groupStart[part.transcript + 1]++;
    }
    for (size_t i = 1; i < groupStart.size(); i++) {
        groupStart[i] += groupStart[i - 1];
    }
    std::vector<quint32> partOrder(parts.size());
    {
        std::vector<size_t> fill(groupStart.begin(), groupStart.end() - 1);
        for (size_t i = 0; i < parts.size(); i++) {
            partOrder[fill[parts[i].transcript]++] = static_cast<quint32>(i);
        }
    }
    qint64 handedOn = 0;
    qint64 withoutParts = 0;
    for (quint32 index = 0; index < transcripts.size(); index++) {
        if (index % AnnotationLineReader::kLinesPerPoll == 0 && os.isCanceled()) {
            return handedOn;
        }
        if (transcripts[index].exonCount == 0 && transcripts[index].cdsCount == 0) {
            withoutParts++;
            continue;
        }
        AnnotatedTranscript transcript;
        buildTranscript(index, partOrder, groupStart[index], transcript);
        sink(transcript, os);
        if (os.isCanceledOrFailed()) {
            return handedOn;
        }
        handedOn++;
    }
    if (withoutParts > 0) {
        os.addWarning(tr("Transcripts without exon or CDS lines skipped in %1: %2")
                          .arg(lines.adapter()->urlText())
                          .arg(withoutParts));
    }
    return handedOn;
}

} // namespace

void GtfReader::readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os) {
    AnnotationLineReader lines(adapter);
    TranscriptCollector collector(lines);
    QByteArrayView columns[kColumnCount];
    while (lines.readLine(os)) {
        const QByteArrayView line = lines.line();
        if (line.startsWith('#') || AnnotationLineReader::isBlank(line)) {
            continue;
        }
        const int columnCount = AnnotationLineReader::splitColumns(line, '\t', columns, kColumnCount);
        if (columnCount != kColumnCount) {
            lines.setLineError(tr("Expected 9 tab-separated columns, found %1").arg(columnCount), os);
            return;
        }
        qint64 start = 0;
        qint64 end = 0;
        if (!lines.parseInterval(columns[3], columns[4], start, end, os)) {
            return;
        }
        const LineKind kind = kindOf(columns[2]);
        if (kind == LineKind::Other) {
            continue;
        }
        Attributes attributes;
        QByteArrayView badPart;
        if (!parseAttributes(columns[8], attributes, badPart)) {
            lines.setLineError(tr("Malformed attribute: %1").arg(QString::fromUtf8(badPart)), os);
            return;
        }
        // Gene lines, and lines of tools that write an empty id on them.
        if (attributes.transcriptId.isEmpty()) {
            continue;
        }
        const GixStrand strand = columns[6] == "-" ? GixStrand::Complementary : GixStrand::Direct;
        collector.addLine(kind, columns[0], start, end, strand, attributes, os);
        if (os.hasError()) {
            return;
        }
    }
    if (os.isCanceledOrFailed()) {
        return;
    }
    const qint64 handedOn = collector.emitTranscripts(sink, os);
    if (handedOn == 0 && !os.isCanceledOrFailed()) {
        os.setError(tr("No transcripts found in %1").arg(adapter->urlText()));
    }
}

} // namespace Gix
