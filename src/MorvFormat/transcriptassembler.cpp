/*
 * Collects transcripts and their exon and CDS lines in flat arrays that refer to each other by
 * index, then turns them into finished transcripts in one pass. Nothing is sorted or converted
 * while lines arrive: parts may come before their transcript and name it later. handOn then calls
 * groupParts to gather each transcript's parts into a run, and build to read that run. Because
 * groupParts adds to counters kept in the transcripts, the pass is good for one call only, after
 * the last line.
 */
#include "MorvFormat/transcriptassembler.h"

#include <algorithm>

#include "GixCore/globals/gixopstatus.h"
#include "MorvFormat/annotationlinereader.h"

namespace Gix {

// The cached number is tested against kNone first, so the table is not asked for the text of no
// entry. As long as the name repeats, one comparison replaces the lookup in the table.
quint32 TranscriptAssembler::chromosomeNumber(QByteArrayView name) {
    if (lastChromosome == AnnotationStringTable::kNone || chromosomes.at(lastChromosome) != name) {
        lastChromosome = chromosomes.intern(name);
    }
    return lastChromosome;
}

void TranscriptAssembler::addTranscript(quint32 chromosome, qint64 start, qint64 end, GixStrand strand,
                                        qint64 lineNumber) {
    Transcript transcript;
    transcript.lineNumber = lineNumber;
    transcript.chromosome = chromosome;
    transcript.strand = strand;
    transcript.start = static_cast<qint32>(start);
    transcript.end = static_cast<qint32>(end);
    transcripts.push_back(transcript);
}

// Positions are narrowed to 32 bits without a check, here and in the two add methods, so callers
// must pass values that fit.
void TranscriptAssembler::extendSpan(quint32 transcript, qint64 start, qint64 end) {
    Transcript& extended = transcripts[transcript];
    extended.start = std::min(extended.start, static_cast<qint32>(start));
    extended.end = std::max(extended.end, static_cast<qint32>(end));
}

// The returned number indexes both parts and cdsParts, so the two must always grow together.
quint32 TranscriptAssembler::addPart(quint32 transcript, qint64 start, qint64 end, bool cds) {
    parts.push_back(Part{transcript, static_cast<qint32>(start), static_cast<qint32>(end)});
    cdsParts.push_back(cds);
    return static_cast<quint32>(parts.size() - 1);
}

void TranscriptAssembler::groupParts(std::vector<size_t>& runStart, std::vector<quint32>& partOrder) {
    // A counting sort: no node per part, and each run keeps file order.
    runStart.assign(transcripts.size() + 1, 0);
    for (size_t i = 0; i < parts.size(); i++) {
        const quint32 owner = parts[i].transcript;
        if (owner == kNoTranscript) {
            continue;
        }
        // Counts go one slot to the right so that the running sum turns them into starts. With
        // three transcripts and parts owned by 0, 2, 0, the counts 0,2,0,1 become 0,2,2,3, and
        // partOrder becomes 0,2,1.
        runStart[owner + 1]++;
        Transcript& transcript = transcripts[owner];
        (cdsParts[i] ? transcript.cdsCount : transcript.exonCount)++;
    }
    for (size_t i = 1; i < runStart.size(); i++) {
        runStart[i] += runStart[i - 1];
    }
    partOrder.assign(runStart.back(), 0);
    // A write position per transcript, advanced as its run fills; runStart itself must stay intact
    // for handOn.
    std::vector<size_t> fill(runStart.begin(), runStart.end() - 1);
    for (size_t i = 0; i < parts.size(); i++) {
        if (parts[i].transcript != kNoTranscript) {
            partOrder[fill[parts[i].transcript]++] = static_cast<quint32>(i);
        }
    }
}

// A null text marks a name not converted yet. The reference holds only until a later call resizes
// the vector, so build copies it at once.
const QString& TranscriptAssembler::chromosomeText(quint32 chromosome) {
    if (chromosomeTexts.size() <= chromosome) {
        chromosomeTexts.resize(chromosome + 1);
    }
    QString& text = chromosomeTexts[chromosome];
    if (text.isNull()) {
        text = chromosomes.text(chromosome);
    }
    return text;
}

void TranscriptAssembler::build(quint32 index, const quint32* partNumbers, AnnotatedTranscript& result) {
    const Transcript& transcript = transcripts[index];
    result.chromosome = chromosomeText(transcript.chromosome);
    result.strand = transcript.strand;
    result.lineNumber = transcript.lineNumber;
    result.start = transcript.start;
    result.end = transcript.end;
    const bool exonsFromCds = transcript.exonCount == 0;
    const size_t partCount = size_t(transcript.exonCount) + transcript.cdsCount;
    result.exons.reserve(exonsFromCds ? transcript.cdsCount : transcript.exonCount);
    for (size_t i = 0; i < partCount; i++) {
        const Part& part = parts[partNumbers[i]];
        const bool cds = cdsParts[partNumbers[i]];
        result.start = std::min<qint64>(result.start, part.start);
        result.end = std::max<qint64>(result.end, part.end);
        if (cds) {
            result.codingStart =
                result.hasCodingRegion() ? std::min<qint64>(result.codingStart, part.start) : part.start;
            result.codingEnd = std::max<qint64>(result.codingEnd, part.end);
        }
        // Without exon lines all parts are CDS and all are taken; otherwise only the non-CDS parts
        // are. Exons 100-200 and 300-400 with CDS 150-200 and 300-350 give two exons and the
        // coding region 150-350.
        if (cds == exonsFromCds) {
            result.exons.push_back(AnnotatedTranscript::Interval{part.start, part.end});
        }
    }
    std::sort(result.exons.begin(), result.exons.end(),
              [](const AnnotatedTranscript::Interval& a, const AnnotatedTranscript::Interval& b) {
                  return a.start != b.start ? a.start < b.start : a.end < b.end;
              });
}

TranscriptAssembler::HandOnCounts TranscriptAssembler::handOn(const Describe& describe, const TranscriptSink& sink,
                                                              GixOpStatus& os) {
    std::vector<size_t> runStart;
    std::vector<quint32> partOrder;
    groupParts(runStart, partOrder);
    HandOnCounts counts;
    qint64 withoutParts = 0;
    for (quint32 index = 0; index < transcripts.size(); index++) {
        if (index % AnnotationLineReader::kLinesPerPoll == 0 && os.isCanceled()) {
            return counts;
        }
        // Equal neighbouring starts mean an empty run; the extra last entry of runStart makes this
        // work for the last transcript too.
        if (runStart[index] == runStart[index + 1]) {
            withoutParts++;
            continue;
        }
        AnnotatedTranscript transcript;
        build(index, partOrder.data() + runStart[index], transcript);
        // Runs after build, so the callback sees the final span, exons and coding region.
        describe(index, transcript);
        sink(transcript, os);
        if (os.isCanceledOrFailed()) {
            return counts;
        }
        counts.handedOn++;
    }
    counts.withoutParts = withoutParts;
    return counts;
}

} // namespace Gix
