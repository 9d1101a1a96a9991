#pragma once

#include <QString>

namespace Gix {

enum class GzipDamage {
    // Cut in the middle, as an interrupted download leaves it.
    Truncated,
    // Bytes in the middle overwritten.
    Corrupt,
};

// Damages a file in place; returns false when it cannot be rewritten.
bool damageGzipFile(const QString& path, GzipDamage damage);

// The start of the read error a damaged file gives.
QString gzipDamageErrorStart(GzipDamage damage);

} // namespace Gix
