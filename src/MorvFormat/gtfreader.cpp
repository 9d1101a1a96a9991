/*
 * Turns GTF lines into transcripts in two phases: it collects the whole input, then hands the
 * finished transcripts to the sink. readTranscripts drives both; it classes each line, parses its
 * attribute column and passes the result to a TranscriptCollector. The collector gives each
 * transcript a number, shared by its key table, its names and the assembler that holds its parts,
 * so the three must grow together. An error while collecting ends the work before anything reaches
 * the sink.
 */
#include "MorvFormat/gtfreader.h"

#include <QByteArray>

#include <cstring>
#include <vector>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "MorvFormat/annotationlinereader.h"
#include "MorvFormat/annotationstringtable.h"
#include "MorvFormat/transcriptassembler.h"

namespace Gix {

namespace {

constexpr quint32 kNone = AnnotationStringTable::kNone;

QString tr(const char* text) {
    return GtfReader::tr(text);
}

enum class LineKind { Transcript, Exon, Cds, Codon, Other };

LineKind kindOf(QByteArrayView feature) {
    if (feature == "exon") {
        return LineKind::Exon;
    }
    if (feature == "CDS") {
        return LineKind::Cds;
    }
    // GTF's CDS lines leave out the stop codon, which has a line of its own;
    // it is coding all the same (gffread reads it so), and the start codon
    // line only repeats CDS bases.
    if (feature == "stop_codon" || feature == "start_codon") {
        return LineKind::Codon;
    }
    if (feature == "transcript") {
        return LineKind::Transcript;
    }
    return LineKind::Other;
}

// The attributes a transcript takes; empty when the line has none.
struct Attributes {
    // Views into the column, not copies: whatever has to outlast the line must be interned first.
    // An attribute that was not found leaves a null view, which fillNames tests for.
    QByteArrayView transcriptId;
    QByteArrayView geneId;
    QByteArrayView geneName;
    QByteArrayView transcriptType;
    QByteArrayView transcriptBiotype;
};

bool isSpace(char c) {
    return c == ' ';
}

// Pairs of a key and a value, quoted or bare, each ended by ';' (the last
// one may lack it). False with the bad pair in `badPart` when the column
// is of another shape.
bool parseAttributes(QByteArrayView column, Attributes& attributes, QByteArrayView& badPart) {
    // A lone dot stands for an empty column in GTF. The attributes stay null, and the caller then
    // skips the line for want of a transcript id.
    if (column == ".") {
        return true;
    }
    const AnnotationLineReader::AttributeField fields[] = {
        {"transcript_id", &attributes.transcriptId},
        {"gene_id", &attributes.geneId},
        {"gene_name", &attributes.geneName},
        {"transcript_type", &attributes.transcriptType},
        {"transcript_biotype", &attributes.transcriptBiotype},
    };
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
            badPart = column.sliced(keyStart, (end < 0 ? size : end) - keyStart);
            return false;
        };
        while (i < size && !isSpace(column[i]) && column[i] != ';' && column[i] != '"') {
            i++;
        }
        const QByteArrayView key = column.sliced(keyStart, i - keyStart);
        while (i < size && isSpace(column[i])) {
            i++;
        }
        // Catches a pair that begins with a quote and a key without a value. Past this test i is
        // below size, which the read of column[i] below depends on.
        if (key.isEmpty() || i == size || column[i] == ';') {
            return fail();
        }
        QByteArrayView value;
        if (column[i] == '"') {
            // The search is for the closing quote alone, so a quoted value may hold semicolons:
            // note "a;b" gives a;b.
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
            // Drops blanks before the semicolon, so that level 3 ; gives 3. The loop cannot run
            // past valueStart, since the character there is known not to be a blank.
            while (isSpace(column[valueEnd - 1])) {
                valueEnd--;
            }
            value = column.sliced(valueStart, valueEnd - valueStart);
        }
        if (i < size) {
            i++;
        }
        AnnotationLineReader::keepFirst(key, value, fields);
    }
}

// The transcripts of a whole file, keyed by chromosome and transcript id;
// the assembler holds their parts.
class TranscriptCollector {
public:
    // Keeps a reference to the line reader, for line numbers and messages, so the reader must
    // outlive the collector.
    explicit TranscriptCollector(const AnnotationLineReader& lines)
        : lines(lines),
          assembler(lines.adapter()->urlText()) {
    }

    // `phase` of a CDS line as TranscriptAssembler::addPart takes it.
    void addLine(LineKind kind, QByteArrayView chromosome, qint64 start, qint64 end, GixStrand strand, qint8 phase,
                 const Attributes& attributes, GixOpStatus& os);
    // Hands the transcripts on; the number handed on.
    qint64 emitTranscripts(const TranscriptSink& sink, GixOpStatus& os);

private:
    // What a transcript's lines name besides its id, numbered in the
    // tables below.
    struct Names {
        quint32 geneId = kNone;
        quint32 geneName = kNone;
        quint32 type = kNone;
    };

    quint32 transcriptOf(quint32 chromosome, QByteArrayView transcriptId);
    QByteArrayView transcriptIdOf(quint32 transcript) const { return keys.at(transcript).sliced(sizeof(quint32)); }
    void fillNames(Names& transcriptNames, const Attributes& attributes);
    void describe(quint32 index, AnnotatedTranscript& result) const;

    const AnnotationLineReader& lines;
    TranscriptAssembler assembler;
    // The chromosome's number, then the transcript id: a transcript's
    // number is that of its key.
    AnnotationStringTable keys;
    AnnotationStringTable geneIds;
    AnnotationStringTable geneNames;
    AnnotationStringTable types;
    std::vector<Names> names;
    QByteArray keyBuffer;
    // Consecutive lines mostly belong to one transcript on one chromosome.
    quint32 lastTranscript = kNone;
};

// Looks up or assigns the number of a transcript. A new key gets the next free number, and the
// caller must then add the transcript to the assembler before the next call, which asks the
// assembler for its chromosome. The number in front has a fixed width, so chromosome 2 with id T1
// makes a six-byte key that no other pair of chromosome and id can share.
quint32 TranscriptCollector::transcriptOf(quint32 chromosome, QByteArrayView transcriptId) {
    if (lastTranscript != kNone && assembler.chromosomeOf(lastTranscript) == chromosome &&
        transcriptIdOf(lastTranscript) == transcriptId) {
        return lastTranscript;
    }
    keyBuffer.resize(qsizetype(sizeof(quint32)) + transcriptId.size());
    std::memcpy(keyBuffer.data(), &chromosome, sizeof(quint32));
    std::memcpy(keyBuffer.data() + sizeof(quint32), transcriptId.data(), static_cast<size_t>(transcriptId.size()));
    lastTranscript = keys.intern(keyBuffer);
    return lastTranscript;
}

// The first line that has a name settles it; later lines only fill gaps. With transcript_type and
// transcript_biotype on one line the former wins, but a biotype from an earlier line is not
// replaced by a type from a later one.
void TranscriptCollector::fillNames(Names& transcriptNames, const Attributes& attributes) {
    if (transcriptNames.geneId == kNone && !attributes.geneId.isNull()) {
        transcriptNames.geneId = geneIds.intern(attributes.geneId);
    }
    if (transcriptNames.geneName == kNone && !attributes.geneName.isNull()) {
        transcriptNames.geneName = geneNames.intern(attributes.geneName);
    }
    if (transcriptNames.type == kNone) {
        const QByteArrayView type =
            !attributes.transcriptType.isNull() ? attributes.transcriptType : attributes.transcriptBiotype;
        if (!type.isNull()) {
            transcriptNames.type = types.intern(type);
        }
    }
}

void TranscriptCollector::addLine(LineKind kind, QByteArrayView chromosome, qint64 start, qint64 end, GixStrand strand,
                                  qint8 phase, const Attributes& attributes, GixOpStatus& os) {
    const quint32 chromosomeNumber = assembler.chromosomeNumber(chromosome);
    const quint32 index = transcriptOf(chromosomeNumber, attributes.transcriptId);
    // Numbers are given out without gaps, so an index equal to the count is a transcript not seen
    // before. The assembler and names each gain one entry here, which keeps them in step with
    // keys.
    if (index == assembler.transcriptCount()) {
        assembler.addTranscript(chromosomeNumber, strand, lines.lineNumber());
        names.emplace_back();
    }
    // The strand of the first line holds for all; one that differs is an error, whose message
    // names the line stored by addTranscript. The same id on another chromosome has a key of its
    // own and does not clash.
    if (assembler.strandOf(index) != strand) {
        lines.setLineError(tr("The strand of transcript %1 differs from that of its line %2")
                               .arg(QString::fromUtf8(attributes.transcriptId))
                               .arg(assembler.lineNumberOf(index)),
                           os);
        return;
    }
    fillNames(names[index], attributes);
    if (kind == LineKind::Transcript) {
        assembler.addSpanLine(index, start, end, lines.lineNumber());
    } else if (kind == LineKind::Codon) {
        assembler.addCodonPart(index, start, end, lines.lineNumber());
    } else {
        assembler.addPart(index, start, end, kind == LineKind::Cds, lines.lineNumber(), phase);
    }
}

// Called through handOn once a transcript is due, so full strings are built only then. Without a
// gene name the gene id stands in, and with neither both stay empty.
void TranscriptCollector::describe(quint32 index, AnnotatedTranscript& result) const {
    const Names& transcriptNames = names[index];
    result.transcriptId = QString::fromUtf8(transcriptIdOf(index));
    result.geneId = transcriptNames.geneId == kNone ? QString() : geneIds.text(transcriptNames.geneId);
    result.geneName =
        transcriptNames.geneName == kNone ? result.geneId : geneNames.text(transcriptNames.geneName);
    result.type = transcriptNames.type == kNone ? QString() : types.text(transcriptNames.type);
}

qint64 TranscriptCollector::emitTranscripts(const TranscriptSink& sink, GixOpStatus& os) {
    const TranscriptAssembler::HandOnCounts counts = assembler.handOn(
        [this](quint32 index, AnnotatedTranscript& result) { describe(index, result); }, {}, sink, os);
    if (counts.withoutParts > 0) {
        os.addWarning(tr("Transcripts without exon or CDS lines skipped in %1: %2")
                          .arg(lines.adapter()->urlText())
                          .arg(counts.withoutParts));
    }
    return counts.handedOn;
}

} // namespace

void GtfReader::readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os) {
    AnnotationLineReader lines(adapter);
    TranscriptCollector collector(lines);
    QByteArrayView columns[AnnotationLineReader::kFeatureColumnCount];
    // The loop also ends when reading fails or is cancelled, which is why os is looked at again
    // before anything is handed on.
    while (lines.readLine(os)) {
        const QByteArrayView line = lines.line();
        if (line.startsWith('#') || AnnotationLineReader::isBlank(line)) {
            continue;
        }
        qint64 start = 0;
        qint64 end = 0;
        if (!lines.splitFeatureLine(columns, start, end, os)) {
            return;
        }
        const LineKind kind = kindOf(columns[2]);
        // Tested after the columns are split, so a skipped feature still needs a well-formed line,
        // but before the attributes, whose shape does not matter on it.
        if (kind == LineKind::Other) {
            continue;
        }
        Attributes attributes;
        QByteArrayView badPart;
        if (!parseAttributes(columns[8], attributes, badPart)) {
            lines.setAttributeError(badPart, os);
            return;
        }
        // Gene lines, and lines of tools that write an empty id on them.
        if (attributes.transcriptId.isEmpty()) {
            continue;
        }
        // Only a minus makes the strand complementary; "+", "." and anything else count as direct,
        // so a transcript mixing "+" and "." raises no strand error.
        const GixStrand strand = columns[6] == "-" ? GixStrand::Complementary : GixStrand::Direct;
        // The frame column.
        const qint8 phase = TranscriptAssembler::phaseOf(columns[7]);
        collector.addLine(kind, columns[0], start, end, strand, phase, attributes, os);
        if (os.hasError()) {
            return;
        }
    }
    if (os.isCanceledOrFailed()) {
        return;
    }
    const qint64 handedOn = collector.emitTranscripts(sink, os);
    // A cancelled or failed hand-on may also leave the count at zero and must not be reported as
    // an empty file.
    if (handedOn == 0 && !os.isCanceledOrFailed()) {
        os.setError(tr("No transcripts found in %1").arg(adapter->urlText()));
    }
}

} // namespace Gix
