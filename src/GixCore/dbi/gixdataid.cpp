/*
 * Packs a row id, a type code and extra bytes into one byte string and takes them apart again. The
 * three readers test the same header length first, so a short id is never read past its end.
 */
#include "GixCore/dbi/gixdataid.h"

#include <QtEndian>

namespace Gix {

namespace {

constexpr int kDbIdSize = 8;
constexpr int kTypeSize = 2;
constexpr int kHeaderSize = kDbIdSize + kTypeSize;

} // namespace

GixDataId makeDataId(qint64 dbId, GixDataType type, const QByteArray& extra) {
    if (dbId == 0) {
        return GixDataId();
    }
    // The header is left unfilled because the next two writes cover all 10 bytes. Row id 5 with
    // type 1300 gives 05, seven zero bytes, then 14 05 in hex.
    GixDataId id(kHeaderSize, Qt::Uninitialized);
    qToLittleEndian<qint64>(dbId, id.data());
    qToLittleEndian<quint16>(type, id.data() + kDbIdSize);
    id.append(extra);
    return id;
}

qint64 dbIdOf(const GixDataId& id) {
    if (id.size() < kHeaderSize) {
        return 0;
    }
    return qFromLittleEndian<qint64>(id.constData());
}

GixDataType typeOf(const GixDataId& id) {
    if (id.size() < kHeaderSize) {
        return GixDataTypes::Unknown;
    }
    return qFromLittleEndian<quint16>(id.constData() + kDbIdSize);
}

QByteArray extraOf(const GixDataId& id) {
    if (id.size() < kHeaderSize) {
        return QByteArray();
    }
    return id.mid(kHeaderSize);
}

QString dataIdText(const GixDataId& id) {
    const QByteArray extra = extraOf(id);
    const qsizetype zero = extra.indexOf('\0');
    // The extra text goes in last, so a place marker such as %1 inside it is not replaced.
    return QStringLiteral("[Id: %1, Type: %2, Extra: %3]")
        .arg(static_cast<quint64>(dbIdOf(id)))
        .arg(typeOf(id))
        .arg(QString::fromUtf8(zero < 0 ? extra : extra.left(zero)));
}

} // namespace Gix
