/*
 * Damages a gzip file on disk in one of two ways and gives the matching start of the read error.
 */
#include "support/damagedgzip.h"

#include <QFile>

namespace Gix {

namespace {

constexpr int kCorruptBytes = 64;

} // namespace

bool damageGzipFile(const QString& path, GzipDamage damage) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    if (damage == GzipDamage::Truncated) {
        return file.resize(file.size() / 2);
    }
    QByteArray bytes = file.readAll();
    // A 200-byte file has bytes 100 to 163 changed, a 10-byte file only bytes 5 to 9.
    const int middle = static_cast<int>(bytes.size() / 2);
    for (int i = middle; i < middle + kCorruptBytes && i < bytes.size(); i++) {
        // XOR with a non-zero value changes each byte whatever it held.
        bytes[i] = static_cast<char>(bytes.at(i) ^ 0x5a);
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

QString gzipDamageErrorStart(GzipDamage damage) {
    return damage == GzipDamage::Truncated ? QStringLiteral("Unexpected end of compressed data in ")
                                           : QStringLiteral("Corrupt compressed data in ");
}

} // namespace Gix
