/*
 * Collects the transcripts, spans, exons and coding parts of an annotation file as they are read,
 * then hands each transcript on in one piece. The add calls only append to lists or widen a span,
 * so the parts of a transcript may come scattered and in any order. handOn() groups them by
 * transcript, and for each one build() fills exonParts and codingParts, which mergeExons() and
 * setPhases() then read. Irregularities met on the way are counted per kind and become warnings at
 * the end. handOn() is for one call after the last add, as grouping adds to the part counts
 * without resetting them.
 */
#include "MorvFormat/transcriptassembler.h"

#include <algorithm>
#include <limits>

#include "GixCore/globals/gixopstatus.h"
#include "MorvFormat/annotationlinereader.h"
#include "MorvFormat/codingframe.h"

namespace Gix {

// Compares with the name asked for last before interning, so a run of lines on one chromosome
// needs no lookup in the table. kNone is tested first because it is no number to call at() with.
quint32 TranscriptAssembler::chromosomeNumber(QByteArrayView name) {
    if (lastChromosome == AnnotationStringTable::kNone || chromosomes.at(lastChromosome) != name) {
        lastChromosome = chromosomes.intern(name);
    }
    return lastChromosome;
}

// A transcript's number is its place in the list, 0 for the first. Parts, spans and the callbacks
// of handOn() refer to it by that number, and it is also the order of handing on.
void TranscriptAssembler::addTranscript(quint32 chromosome, GixStrand strand, qint64 lineNumber) {
    Transcript transcript;
    transcript.lineNumber = lineNumber;
    transcript.chromosome = chromosome;
    transcript.strand = strand;
    transcripts.push_back(transcript);
}

// A spanLine of 0 means no span yet, so line numbers must start at 1. Further spans only widen the
// first: 100..200 and then 150..300 give 100..300, still under the first span's line.
void TranscriptAssembler::addSpanLine(quint32 transcript, qint64 start, qint64 end, qint64 lineNumber) {
    Transcript& spanned = transcripts[transcript];
    if (spanned.spanLine == 0) {
        spanned.spanLine = lineNumber;
        spanned.spanStart = static_cast<qint32>(start);
        spanned.spanEnd = static_cast<qint32>(end);
        return;
    }
    spanned.spanStart = std::min(spanned.spanStart, static_cast<qint32>(start));
    spanned.spanEnd = std::max(spanned.spanEnd, static_cast<qint32>(end));
}

// parts, cdsParts, codonParts and partPhases are parallel lists under one part number, so each
// call must append to all four. The phase of a part that is not CDS is dropped.
quint32 TranscriptAssembler::addPart(quint32 transcript, qint64 start, qint64 end, bool cds, qint64 lineNumber,
                                     qint8 phase) {
    // A line number too large for 32 bits stays at the maximum instead of wrapping round to a
    // small, misleading one.
    const quint32 line = static_cast<quint32>(std::min<qint64>(lineNumber, std::numeric_limits<quint32>::max()));
    parts.push_back(Part{transcript, static_cast<qint32>(start), static_cast<qint32>(end), line});
    cdsParts.push_back(cds);
    codonParts.push_back(false);
    partPhases.push_back(cds ? phase : CodingFrame::kUnknownPhase);
    return static_cast<quint32>(parts.size() - 1);
}

// A codon counts as a CDS part as well: it can widen the coding region and, without exon lines,
// becomes part of an exon. The flag lets mergeExons() join it to its neighbour without reporting a
// fault.
quint32 TranscriptAssembler::addCodonPart(quint32 transcript, qint64 start, qint64 end, qint64 lineNumber) {
    const quint32 number = addPart(transcript, start, end, true, lineNumber);
    codonParts[number] = true;
    return number;
}

// Takes exactly one character from 0 to 2; an empty column, "." or "12" gives the unknown phase.
qint8 TranscriptAssembler::phaseOf(QByteArrayView column) {
    if (column.size() != 1 || column[0] < '0' || column[0] > '2') {
        return CodingFrame::kUnknownPhase;
    }
    return qint8(column[0] - '0');
}

// Keeps the line of the first call, which need not be the smallest: faults are added in transcript
// order, not in file order.
void TranscriptAssembler::MendedFault::add(qint64 lineNumber) {
    if (count++ == 0) {
        firstLine = lineNumber;
    }
}

// Leaves the part numbers of transcript t in partOrder from runStart[t] up to, but not including,
// runStart[t + 1]. Transcripts with 2, 0 and 3 parts give runStart 0, 2, 2, 5; equal neighbours
// mean no parts.
void TranscriptAssembler::groupParts(std::vector<size_t>& runStart, std::vector<quint32>& partOrder) {
    // A counting sort: no node per part, and each run keeps file order.
    runStart.assign(transcripts.size() + 1, 0);
    for (size_t i = 0; i < parts.size(); i++) {
        const quint32 owner = parts[i].transcript;
        if (owner == kNoTranscript) {
            continue;
        }
        // Counted one slot ahead, so that the running sum below turns the counts into starts.
        runStart[owner + 1]++;
        Transcript& transcript = transcripts[owner];
        (cdsParts[i] ? transcript.cdsCount : transcript.exonCount)++;
    }
    for (size_t i = 1; i < runStart.size(); i++) {
        runStart[i] += runStart[i - 1];
    }
    partOrder.assign(runStart.back(), 0);
    // Each run's write position moves on in this copy, because handOn() still needs the starts in
    // runStart.
    std::vector<size_t> fill(runStart.begin(), runStart.end() - 1);
    for (size_t i = 0; i < parts.size(); i++) {
        if (parts[i].transcript != kNoTranscript) {
            partOrder[fill[parts[i].transcript]++] = static_cast<quint32>(i);
        }
    }
}

// Makes the text of a chromosome once and keeps it; a null string marks one not made yet.
QString TranscriptAssembler::chromosomeName(quint32 chromosome) {
    if (chromosomeTexts.size() <= chromosome) {
        chromosomeTexts.resize(chromosome + 1);
    }
    QString& text = chromosomeTexts[chromosome];
    if (text.isNull()) {
        text = chromosomes.text(chromosome);
    }
    return text;
}

// Needs at least one part, since the first and last exon are read below, and a fresh result, since
// exons and phases are appended to it.
void TranscriptAssembler::build(quint32 index, const quint32* partNumbers, AnnotatedTranscript& result) {
    const Transcript& transcript = transcripts[index];
    result.chromosome = chromosomeName(transcript.chromosome);
    result.strand = transcript.strand;
    result.lineNumber = transcript.lineNumber;
    const bool exonsFromCds = transcript.exonCount == 0;
    const size_t partCount = size_t(transcript.exonCount) + transcript.cdsCount;
    exonParts.clear();
    codingParts.clear();
    for (size_t i = 0; i < partCount; i++) {
        const quint32 number = partNumbers[i];
        const bool cds = cdsParts[number];
        if (cds) {
            codingParts.push_back(number);
            const Part& part = parts[number];
            if (!result.hasCodingRegion() || part.start < result.codingStart) {
                result.codingStart = part.start;
                result.codingStartLine = part.lineNumber;
            }
            if (part.end > result.codingEnd) {
                result.codingEnd = part.end;
                result.codingEndLine = part.lineNumber;
            }
        }
        // With exon lines this picks the parts that are not CDS; without them it picks the CDS
        // parts, which then serve as exons.
        if (cds == exonsFromCds) {
            exonParts.push_back(number);
        }
    }
    mergeExons(result);
    result.start = result.exons.front().start;
    result.end = result.exons.back().end;
    if (result.hasCodingRegion()) {
        // A coding region reaching past the exons widens the transcript but not its exons: exon
        // 100..200 with CDS 90..150 gives a transcript of 90..200.
        result.start = std::min(result.start, result.codingStart);
        result.end = std::max(result.end, result.codingEnd);
        setPhases(result);
    }
    // The filters take the span for the transcript and the gene lookup its
    // exons: a wider span would be intron to one and nothing to the other.
    if (transcript.spanLine != 0 && (transcript.spanStart < result.start || transcript.spanEnd > result.end)) {
        widerSpans.add(transcript.spanLine);
    }
}

void TranscriptAssembler::mergeExons(AnnotatedTranscript& result) {
    // Ties in file order, so that of two equal lines the later is named.
    std::sort(exonParts.begin(), exonParts.end(), [this](quint32 a, quint32 b) {
        const Part& first = parts[a];
        const Part& second = parts[b];
        if (first.start != second.start) {
            return first.start < second.start;
        }
        return first.end != second.end ? first.end < second.end : a < b;
    });
    result.exons.reserve(exonParts.size());
    bool merged = false;
    // Whether the last exon ends with a codon line's bases: a codon line
    // beside or inside the CDS line it belongs to (exons made of CDS lines)
    // is one exon with it, not a fault.
    bool lastEndsInCodon = false;
    for (const quint32 number : exonParts) {
        const Part& part = parts[number];
        const bool codon = codonParts[number];
        if (!result.exons.empty()) {
            AnnotatedTranscript::Interval& last = result.exons.back();
            // Adjacency joins only where a codon is involved; plain exons 10..20 and 21..30 stay
            // two.
            const bool touches = (codon || lastEndsInCodon) && part.start == last.end + 1;
            if (part.start <= last.end || touches) {
                // Counted at most once per transcript, since the warning gives a number of
                // transcripts.
                if (!merged && !codon && !lastEndsInCodon) {
                    mergedExons.add(part.lineNumber);
                    merged = true;
                }
                // A part inside the last exon changes nothing, so the flag keeps describing the
                // part that set the exon's end.
                if (part.end > last.end) {
                    last.end = part.end;
                    lastEndsInCodon = codon;
                }
                continue;
            }
        }
        result.exons.push_back(AnnotatedTranscript::Interval{part.start, part.end});
        lastEndsInCodon = codon;
    }
}

// A segment takes the phase of the CDS line that starts at its 5' end; a
// segment no line starts (a CDS line across an intron) or whose line has
// none, the phase the segment before gives.
void TranscriptAssembler::setPhases(AnnotatedTranscript& result) {
    // Any strand but the complementary one is read forward. The phases are appended from the 5'
    // end, so on the complementary strand they run against the order of the exons.
    const bool forward = result.strand != GixStrand::Complementary;
    const size_t exonCount = result.exons.size();
    int computed = 0;
    bool contradicted = false;
    for (size_t i = 0; i < exonCount; i++) {
        const AnnotatedTranscript::Interval& exon = result.exons[forward ? i : exonCount - 1 - i];
        const qint64 start = std::max(exon.start, result.codingStart);
        const qint64 end = std::min(exon.end, result.codingEnd);
        // An exon wholly outside the coding region gets no phase and leaves the computed one as it
        // is for the next segment.
        if (end < start) {
            continue;
        }
        const qint64 fivePrimeEnd = forward ? start : end;
        int phase = computed;
        for (const quint32 number : codingParts) {
            const Part& part = parts[number];
            if ((forward ? part.start : part.end) != fivePrimeEnd ||
                partPhases[number] == CodingFrame::kUnknownPhase) {
                continue;
            }
            phase = partPhases[number];
            // The first segment may start in any frame (a coding region cut
            // at its 5' end).
            if (phase != computed && !result.codingPhases.empty() && !contradicted) {
                otherPhases.add(part.lineNumber);
                contradicted = true;
            }
            break;
        }
        result.codingPhases.push_back(qint8(phase));
        // Goes on from the phase kept, so after a contradiction the following segments are
        // measured against the file's phase.
        computed = CodingFrame::nextPhase(phase, end - start + 1);
    }
}

// Makes the span the only exon and sets no coding region. The caller has checked that a span line
// was given.
void TranscriptAssembler::buildFromSpan(quint32 index, AnnotatedTranscript& result) {
    const Transcript& transcript = transcripts[index];
    result.chromosome = chromosomeName(transcript.chromosome);
    result.strand = transcript.strand;
    result.lineNumber = transcript.lineNumber;
    result.start = transcript.spanStart;
    result.end = transcript.spanEnd;
    result.exons.push_back(AnnotatedTranscript::Interval{result.start, result.end});
}

// Each arg() fills the lowest-numbered place left, so the plural texts take the count first, then
// the file, then the line.
void TranscriptAssembler::addWarnings(GixOpStatus& os) const {
    if (mergedExons.count == 1) {
        os.addWarning(tr("1 transcript of %1 has exons that overlap or repeat, which were merged (line %2)")
                          .arg(fileText)
                          .arg(mergedExons.firstLine));
    } else if (mergedExons.count > 1) {
        os.addWarning(tr("%1 transcripts of %2 have exons that overlap or repeat, which were merged (first: line %3)")
                          .arg(mergedExons.count)
                          .arg(fileText)
                          .arg(mergedExons.firstLine));
    }
    if (widerSpans.count == 1) {
        os.addWarning(tr("1 transcript of %1 reaches beyond its exons and was cut to span them (line %2)")
                          .arg(fileText)
                          .arg(widerSpans.firstLine));
    } else if (widerSpans.count > 1) {
        os.addWarning(tr("%1 transcripts of %2 reach beyond their exons and were cut to span them (first: line %3)")
                          .arg(widerSpans.count)
                          .arg(fileText)
                          .arg(widerSpans.firstLine));
    }
    if (otherPhases.count == 1) {
        os.addWarning(tr("1 transcript of %1 has a CDS phase that the lengths of the CDS before it do not give; "
                         "the file's phase was kept (line %2)")
                          .arg(fileText)
                          .arg(otherPhases.firstLine));
    } else if (otherPhases.count > 1) {
        os.addWarning(tr("%1 transcripts of %2 have CDS phases that the lengths of the CDS before them do not give; "
                         "the file's phases were kept (first: line %3)")
                          .arg(otherPhases.count)
                          .arg(fileText)
                          .arg(otherPhases.firstLine));
    }
}

// Stops early when canceled or when the sink fails; the counts then cover only what was handed on
// so far, withoutParts is not filled in and no warnings are added.
TranscriptAssembler::HandOnCounts TranscriptAssembler::handOn(const Describe& describe, const SpanIsExon& spanIsExon,
                                                              const TranscriptSink& sink, GixOpStatus& os) {
    std::vector<size_t> runStart;
    std::vector<quint32> partOrder;
    groupParts(runStart, partOrder);
    HandOnCounts counts;
    qint64 withoutParts = 0;
    for (quint32 index = 0; index < transcripts.size(); index++) {
        if (index % AnnotationLineReader::kLinesPerPoll == 0 && os.isCanceled()) {
            return counts;
        }
        AnnotatedTranscript transcript;
        // Parts take precedence over a span; spanIsExon is asked only about a transcript that has
        // a span and no parts.
        if (runStart[index] != runStart[index + 1]) {
            build(index, partOrder.data() + runStart[index], transcript);
        } else if (spanIsExon && transcripts[index].spanLine != 0 && spanIsExon(index)) {
            buildFromSpan(index, transcript);
        } else {
            withoutParts++;
            continue;
        }
        // Runs after building and before the sink, so the callback sees the finished coordinates
        // and the sink gets what it adds.
        describe(index, transcript);
        sink(transcript, os);
        if (os.isCanceledOrFailed()) {
            return counts;
        }
        counts.handedOn++;
    }
    counts.withoutParts = withoutParts;
    addWarnings(os);
    return counts;
}

} // namespace Gix
