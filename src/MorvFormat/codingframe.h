#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace Gix {

// The reading frame of a coding region cut into segments by its introns. A
// segment's phase is the number of bases at its 5' end (on the transcript's
// strand) that complete the codon begun in the segment before it: 0, 1 or 2.
namespace CodingFrame {

// A phase the file does not give ('.'), to be computed.
inline constexpr qint8 kUnknownPhase = -1;

// The phase of the segment after one of `length` bases and phase `phase`.
inline int nextPhase(int phase, qint64 length) {
    const qint64 rest = ((length - phase) % 3 + 3) % 3;
    return int((3 - rest) % 3);
}

// The phases of segments of `lengths`, in transcript order, when the first
// starts in frame 0: what a coding region without stored phases has.
inline std::vector<qint8> phasesFromFrameZero(const std::vector<qint64>& lengths) {
    std::vector<qint8> phases;
    phases.reserve(lengths.size());
    int phase = 0;
    for (const qint64 length : lengths) {
        phases.push_back(qint8(phase));
        phase = nextPhase(phase, length);
    }
    return phases;
}

// The stored form: a digit per segment in transcript order ("021").
inline QString phasesText(const std::vector<qint8>& phases) {
    QString text;
    text.reserve(qsizetype(phases.size()));
    for (const qint8 phase : phases) {
        text.append(QLatin1Char(char('0' + phase)));
    }
    return text;
}

// The phases `text` holds for `segmentCount` segments; empty when it holds
// another number of them or a value that is no phase.
inline std::vector<qint8> phasesOfText(const QString& text, size_t segmentCount) {
    std::vector<qint8> phases;
    if (size_t(text.size()) != segmentCount) {
        return phases;
    }
    phases.reserve(segmentCount);
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('2')) {
            return std::vector<qint8>();
        }
        phases.push_back(qint8(c.unicode() - '0'));
    }
    return phases;
}

} // namespace CodingFrame

} // namespace Gix
