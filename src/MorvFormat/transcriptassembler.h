#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

#include "MorvFormat/annotatedtranscript.h"
#include "MorvFormat/annotationstringtable.h"
#include "MorvFormat/codingframe.h"

namespace Gix {

class GixOpStatus;

// The transcripts of a whole annotation file whose lines may come in any
// order (GTF, GFF3), a few words per transcript and per exon or CDS line,
// completed and handed on once the file is read. The reader numbers its
// transcripts 0, 1, ... as it adds them and keeps their names itself;
// transcripts go on in the order of their numbers.
class TranscriptAssembler {
    Q_DECLARE_TR_FUNCTIONS(TranscriptAssembler)
public:
    // The transcript of a part not known yet, as AnnotationStringTable::find
    // gives it for a name the reader has not met.
    static constexpr quint32 kNoTranscript = AnnotationStringTable::kNone;

    // What the reader fills in of transcript `index` when it goes on: its
    // id, gene and type.
    using Describe = std::function<void(quint32 index, AnnotatedTranscript& transcript)>;
    // Whether transcript `index`, which has no parts, is one exon over its
    // own lines' span rather than no transcript.
    using SpanIsExon = std::function<bool(quint32 index)>;

    struct HandOnCounts {
        qint64 handedOn = 0;
        // Transcripts without parts, not handed on; 0 after a cancel or an
        // error of the sink.
        qint64 withoutParts = 0;
    };

    // `fileText` names the file in the warnings.
    explicit TranscriptAssembler(const QString& fileText)
        : fileText(fileText) {
    }

    // The number of the chromosome `name`.
    quint32 chromosomeNumber(QByteArrayView name);

    // Adds transcript number transcriptCount(), first met on line
    // `lineNumber`.
    void addTranscript(quint32 chromosome, GixStrand strand, qint64 lineNumber);
    // A line of the transcript itself (GTF transcript, GFF3 mRNA) spanning
    // `start`..`end` on line `lineNumber`; several widen one another. The
    // transcript spans its exons all the same: a span reaching beyond them
    // is warned of.
    void addSpanLine(quint32 transcript, qint64 start, qint64 end, qint64 lineNumber);
    quint32 transcriptCount() const { return static_cast<quint32>(transcripts.size()); }
    quint32 chromosomeOf(quint32 transcript) const { return transcripts[transcript].chromosome; }
    GixStrand strandOf(quint32 transcript) const { return transcripts[transcript].strand; }
    qint64 lineNumberOf(quint32 transcript) const { return transcripts[transcript].lineNumber; }
    // A copy: a later call may move the texts.
    QString chromosomeName(quint32 chromosome);

    // Adds an exon or CDS line, line `lineNumber`, of `transcript`, which
    // may be kNoTranscript until setTranscriptOf names it; returns the
    // part's number. A part left without a transcript belongs to none.
    // `phase`, of a CDS line, is its frame or phase column: 0, 1, 2 or
    // CodingFrame::kUnknownPhase.
    quint32 addPart(quint32 transcript, qint64 start, qint64 end, bool cds, qint64 lineNumber,
                    qint8 phase = CodingFrame::kUnknownPhase);
    // Adds a start or stop codon line: coding bases (GTF's CDS lines leave
    // out the stop codon), whose frame the CDS lines already give. Where
    // the exons are made of CDS lines, it joins the one it touches.
    quint32 addCodonPart(quint32 transcript, qint64 start, qint64 end, qint64 lineNumber);
    // The phase a frame or phase column gives: kUnknownPhase for '.' and
    // for anything but 0, 1 and 2.
    static qint8 phaseOf(QByteArrayView column);
    void setTranscriptOf(quint32 part, quint32 transcript) { parts[part].transcript = transcript; }

    // Hands on every transcript that has parts, and those without that
    // `spanIsExon` (which may be empty) takes, `describe` having filled in
    // their names: its exons those of its exon lines, or without any its
    // CDS lines, sorted, those that overlap or repeat merged into one; its
    // span that of its parts; its coding region that of its CDS lines.
    // Warns on `os` of the merged exons and of spans cut to the exons.
    // Polls for a cancel; stops at a cancel and at an error of the sink.
    // Once, when every line is in.
    HandOnCounts handOn(const Describe& describe, const SpanIsExon& spanIsExon, const TranscriptSink& sink,
                        GixOpStatus& os);

private:
    struct Transcript {
        qint64 lineNumber = 0;
        // The first line of the transcript itself, 0 without one.
        qint64 spanLine = 0;
        quint32 chromosome = AnnotationStringTable::kNone;
        // Of the transcript's own lines.
        qint32 spanStart = 0;
        qint32 spanEnd = 0;
        // Counted when the parts are grouped.
        quint32 exonCount = 0;
        quint32 cdsCount = 0;
        GixStrand strand = GixStrand::Direct;
    };

    struct Part {
        quint32 transcript;
        qint32 start;
        qint32 end;
        // Only for messages; no annotation file comes near 2^32 lines.
        quint32 lineNumber;
    };

    // A fault mended in many transcripts is told once: in how many, and a
    // line of the first handed on.
    struct MendedFault {
        qint64 count = 0;
        qint64 firstLine = 0;

        void add(qint64 lineNumber);
    };

    // The parts of each transcript as one run of `partOrder`, in file order:
    // transcript i's run starts at runStart[i].
    void groupParts(std::vector<size_t>& runStart, std::vector<quint32>& partOrder);
    void build(quint32 index, const quint32* partNumbers, AnnotatedTranscript& result);
    void buildFromSpan(quint32 index, AnnotatedTranscript& result);
    // Sorts the parts numbered in `exonParts` into `result`'s exons, making
    // those that share a base one.
    void mergeExons(AnnotatedTranscript& result);
    // The phases of `result`'s coding segments from the CDS parts in
    // `cdsParts`.
    void setPhases(AnnotatedTranscript& result);
    void addWarnings(GixOpStatus& os) const;

    QString fileText;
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
    // Per part, whether it is a start or stop codon line.
    std::vector<bool> codonParts;
    // Per part, the phase of a CDS line, kUnknownPhase for an exon.
    std::vector<qint8> partPhases;
    // The exon and the CDS parts of the transcript being built; reused.
    std::vector<quint32> exonParts;
    std::vector<quint32> codingParts;
    MendedFault mergedExons;
    MendedFault widerSpans;
    MendedFault otherPhases;
};

} // namespace Gix
