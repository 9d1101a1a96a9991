#pragma once

#include <QByteArray>
#include <QString>

#include "GixCore/dbi/gixdatatype.h"

namespace Gix {

// The identifier of a stored record, compared and hashed as plain bytes:
//   bytes 0-7  database row id, signed 64-bit, little-endian;
//   bytes 8-9  GixDataType code, unsigned 16-bit, little-endian;
//   bytes 10.. extra bytes, opaque to the storage layer.
// The empty byte string means "no id".
using GixDataId = QByteArray;

// Row id 0 always gives the empty id, whatever the type and extra bytes.
GixDataId makeDataId(qint64 dbId, GixDataType type, const QByteArray& extra = QByteArray());

// An id shorter than 10 bytes decodes as row id 0, type 0 and no extra bytes;
// nothing else is validated.
qint64 dbIdOf(const GixDataId& id);
GixDataType typeOf(const GixDataId& id);
QByteArray extraOf(const GixDataId& id);

// "[Id: <row id, unsigned>, Type: <code>, Extra: <extra bytes up to the first zero byte>]"
QString dataIdText(const GixDataId& id);

} // namespace Gix
