/*
 * Builds the text pieces of HGVS names and complements bases. The functions that return a position
 * are thin wrappers round the appending ones, so a caller can grow one string in place. Every
 * number goes through appendNumber, which knows no sign: its callers write '-', '*' or '+' first
 * and pass the magnitude. The only shared data is a constant complement table.
 */
#include "MorvCore/consequence/hgvsnames.h"

#include <algorithm>

#include "MorvCore/consequence/geneticcode.h"

namespace Gix {

namespace HgvsNames {

namespace {

// Appends `number` without a temporary string: the names are built for
// every entry of millions of variants.
void appendNumber(QString& out, qint64 number) {
    // Room enough: a qint64 has at most 19 decimal digits.
    char digits[24];
    int length = 0;
    // The body runs before the test so that 0 still gives one digit. Digits come out lowest first
    // (120 is stored as 0, 2, 1), hence the backward loop below. `number` must not be negative.
    do {
        digits[length++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (length > 0) {
        out.append(QLatin1Char(digits[--length]));
    }
}

} // namespace

void appendCoordinate(QString& out, qint64 cdnaOffset, qint64 cdnaLength, qint64 codingStart, qint64 codingLength) {
    if (codingLength <= 0) {
        if (cdnaOffset < 0) {
            out.append(QLatin1Char('-'));
            appendNumber(out, -cdnaOffset);
        } else if (cdnaOffset >= cdnaLength) {
            out.append(QLatin1Char('*'));
            // With 1000 bases, offset 1000 is the first one past the end and gives "*1".
            appendNumber(out, cdnaOffset - cdnaLength + 1);
        } else {
            appendNumber(out, cdnaOffset + 1);
        }
        return;
    }
    // There is no position 0. With codingStart 50 and codingLength 300, cdsLast is 349: offset 49
    // gives "-1", 50 gives "1", 349 gives "300" and 350 gives "*1".
    const qint64 cdsLast = codingStart + codingLength - 1;
    if (cdnaOffset < codingStart) {
        out.append(QLatin1Char('-'));
        appendNumber(out, codingStart - cdnaOffset);
    } else if (cdnaOffset > cdsLast) {
        out.append(QLatin1Char('*'));
        appendNumber(out, cdnaOffset - cdsLast);
    } else {
        appendNumber(out, cdnaOffset - codingStart + 1);
    }
}

QString coordinate(qint64 cdnaOffset, qint64 cdnaLength, qint64 codingStart, qint64 codingLength) {
    QString out;
    appendCoordinate(out, cdnaOffset, cdnaLength, codingStart, codingLength);
    return out;
}

void appendIntronDistance(QString& out, qint64 distance) {
    // A distance of 0 counts as positive and gives "+0".
    out.append(QLatin1Char(distance >= 0 ? '+' : '-'));
    appendNumber(out, distance >= 0 ? distance : -distance);
}

QString prefix(bool coding) {
    return coding ? QStringLiteral("c.") : QStringLiteral("n.");
}

QString intronCoordinate(const QString& anchor, qint64 distance) {
    QString out = anchor;
    appendIntronDistance(out, distance);
    return out;
}

namespace {

// The complement of every byte: the bases and their lower case, anything
// else unchanged.
struct ComplementTable {
    char complement[256];

    constexpr ComplementTable() : complement() {
        // Identity first, so that the eight bases overwritten below are the only bytes that
        // change.
        for (int i = 0; i < 256; i++) {
            complement[i] = char(i);
        }
        const char* const from = "ACGTacgt";
        const char* const to = "TGCAtgca";
        for (int i = 0; i < 8; i++) {
            complement[static_cast<unsigned char>(from[i])] = to[i];
        }
    }
};

constexpr ComplementTable kComplement;

} // namespace

char complement(char base) {
    // Plain char may be signed: without the cast a byte above 127 would become a negative index.
    return kComplement.complement[static_cast<unsigned char>(base)];
}

QByteArray reverseComplement(const QByteArray& bases) {
    QByteArray result(bases.size(), Qt::Uninitialized);
    const qsizetype size = bases.size();
    const char* from = bases.constData();
    char* to = result.data();
    for (qsizetype i = 0; i < size; i++) {
        // Reads from the end while writing from the start, filling every uninitialized byte:
        // "AACG" becomes "CGTT".
        to[i] = complement(from[size - 1 - i]);
    }
    return result;
}

QString aminoAcid(char letter) {
    if (letter == '?') {
        return QStringLiteral("???");
    }
    return GeneticCode::threeLetter(letter);
}

} // namespace HgvsNames

} // namespace Gix
