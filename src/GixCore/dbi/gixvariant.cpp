/*
 * Converts allele bytes as Latin-1, one character per byte, never scanning past the array's size.
 */
#include "GixCore/dbi/gixvariant.h"

namespace Gix {

GixVariant::~GixVariant() = default;

QString alleleText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.constData(), qsizetype(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

} // namespace Gix
