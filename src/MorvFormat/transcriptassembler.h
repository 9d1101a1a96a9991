#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

#include "MorvFormat/annotatedtranscript.h"
#include "MorvFormat/annotationstringtable.h"

namespace Gix {

class GixOpStatus;

// The transcripts of a whole annotation file whose lines may come in any
// order (GTF, GFF3), a few words per transcript and per exon or CDS line,
// completed and handed on once the file is read. The reader numbers its
// transcripts 0, 1, ... as it adds them and keeps their names itself;
// transcripts go on in the order of their numbers.
class TranscriptAssembler {
public:
    // The transcript of a part not known yet, as AnnotationStringTable::find
    // gives it for a name the reader has not met.
    static constexpr quint32 kNoTranscript = AnnotationStringTable::kNone;

    // What the reader fills in of transcript `index` when it goes on: its
    // id, gene and type.
    using Describe = std::function<void(quint32 index, AnnotatedTranscript& transcript)>;

    struct HandOnCounts {
        qint64 handedOn = 0;
        // Transcripts without parts, not handed on; 0 after a cancel or an
        // error of the sink.
        qint64 withoutParts = 0;
    };

    // The number of the chromosome `name`.
    quint32 chromosomeNumber(QByteArrayView name);

    // Adds transcript number transcriptCount(), first met on line
    // `lineNumber`, spanning `start`..`end`.
    void addTranscript(quint32 chromosome, qint64 start, qint64 end, GixStrand strand, qint64 lineNumber);
    // Widens the span of `transcript` to hold `start`..`end`.
    void extendSpan(quint32 transcript, qint64 start, qint64 end);
    quint32 transcriptCount() const { return static_cast<quint32>(transcripts.size()); }
    quint32 chromosomeOf(quint32 transcript) const { return transcripts[transcript].chromosome; }
    GixStrand strandOf(quint32 transcript) const { return transcripts[transcript].strand; }
    qint64 lineNumberOf(quint32 transcript) const { return transcripts[transcript].lineNumber; }

    // Adds an exon or CDS line of `transcript`, which may be kNoTranscript
    // until setTranscriptOf names it; returns the part's number. A part
    // left without a transcript belongs to none.
    quint32 addPart(quint32 transcript, qint64 start, qint64 end, bool cds);
    void setTranscriptOf(quint32 part, quint32 transcript) { parts[part].transcript = transcript; }

    // Hands on every transcript that has parts, `describe` having filled in
    // its names: its span widened to hold them, its coding region that of
    // its CDS lines, its exons those of its exon lines, or without any its
    // CDS lines, sorted. Polls for a cancel; stops at a cancel and at an
    // error of the sink. Once, when every line is in.
    HandOnCounts handOn(const Describe& describe, const TranscriptSink& sink, GixOpStatus& os);

private:
    struct Transcript {
        qint64 lineNumber = 0;
        quint32 chromosome = AnnotationStringTable::kNone;
        qint32 start = 0;
        qint32 end = 0;
        // Counted when the parts are grouped.
        quint32 exonCount = 0;
        quint32 cdsCount = 0;
        GixStrand strand = GixStrand::Direct;
    };

    struct Part {
        quint32 transcript;
        qint32 start;
        qint32 end;
    };

    // The parts of each transcript as one run of `partOrder`, in file order:
    // transcript i's run starts at runStart[i].
    void groupParts(std::vector<size_t>& runStart, std::vector<quint32>& partOrder);
    void build(quint32 index, const quint32* partNumbers, AnnotatedTranscript& result);
    const QString& chromosomeText(quint32 chromosome);

    AnnotationStringTable chromosomes;
    // Consecutive lines mostly lie on one chromosome.
    quint32 lastChromosome = AnnotationStringTable::kNone;
    // The transcripts of a chromosome share its name's text.
    std::vector<QString> chromosomeTexts;
    std::vector<Transcript> transcripts;
    std::vector<Part> parts;
    // Per part, whether it is a CDS line: a bit each rather than padding
    // each part by a word, as parts are the most numerous records.
    std::vector<bool> cdsParts;
};

} // namespace Gix
