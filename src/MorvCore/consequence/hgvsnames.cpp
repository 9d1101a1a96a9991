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

QByteArray reverseComplement(const QByteArray& bases) {
    QByteArray result(bases.size(), 'N');
    for (qsizetype i = 0; i < bases.size(); i++) {
        char base = bases.at(bases.size() - 1 - i);
        switch (base) {
            case 'A': base = 'T'; break;
            case 'C': base = 'G'; break;
            case 'G': base = 'C'; break;
            case 'T': base = 'A'; break;
            case 'a': base = 't'; break;
            case 'c': base = 'g'; break;
            case 'g': base = 'c'; break;
            case 't': base = 'a'; break;
            default: break;
        }
        result[i] = base;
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
