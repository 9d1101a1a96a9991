#include "MorvCore/consequence/hgvsnames.h"

#include <algorithm>

#include "MorvCore/consequence/geneticcode.h"

namespace Gix {

namespace HgvsNames {

QString coordinate(qint64 cdnaOffset, qint64 cdnaLength, qint64 codingStart, qint64 codingLength) {
    if (codingLength <= 0) {
        if (cdnaOffset < 0) {
            return QStringLiteral("-%1").arg(-cdnaOffset);
        }
        if (cdnaOffset >= cdnaLength) {
            return QStringLiteral("*%1").arg(cdnaOffset - cdnaLength + 1);
        }
        return QString::number(cdnaOffset + 1);
    }
    const qint64 cdsStart = codingStart;
    const qint64 cdsLast = cdsStart + codingLength - 1;
    if (cdnaOffset < cdsStart) {
        return QStringLiteral("-%1").arg(cdsStart - cdnaOffset);
    }
    if (cdnaOffset > cdsLast) {
        return QStringLiteral("*%1").arg(cdnaOffset - cdsLast);
    }
    return QString::number(cdnaOffset - cdsStart + 1);
}

QString prefix(bool coding) {
    return coding ? QStringLiteral("c.") : QStringLiteral("n.");
}

QString intronCoordinate(const QString& anchor, qint64 distance) {
    return distance >= 0 ? anchor + QLatin1Char('+') + QString::number(distance)
                         : anchor + QLatin1Char('-') + QString::number(-distance);
}

namespace {

// The complement of every byte: the bases and their lower case, anything
// else unchanged.
struct ComplementTable {
    char complement[256];

    constexpr ComplementTable() : complement() {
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
    return kComplement.complement[static_cast<unsigned char>(base)];
}

QByteArray reverseComplement(const QByteArray& bases) {
    QByteArray result(bases.size(), Qt::Uninitialized);
    const qsizetype size = bases.size();
    const char* from = bases.constData();
    char* to = result.data();
    for (qsizetype i = 0; i < size; i++) {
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
