#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace Gix {

// Distinct byte strings, numbered 0, 1, ... in the order they were first
// added: chromosome names, ids, gene names of a whole annotation file. The
// bytes live in one growing block and the lookup is an open-addressing
// table of numbers, so a string costs its bytes and a few words, not a node
// and a heap block of its own.
class AnnotationStringTable {
public:
    static constexpr quint32 kNone = 0xffffffffu;

    // The number of `text`, added when new.
    quint32 intern(QByteArrayView text);
    // The number of `text`, or kNone.
    quint32 find(QByteArrayView text) const;

    QByteArrayView at(quint32 index) const;
    QString text(quint32 index) const { return QString::fromUtf8(at(index)); }
    quint32 size() const { return static_cast<quint32>(entries.size()); }

private:
    struct Entry {
        qsizetype offset;
        quint32 length;
        quint32 hash;
    };

    static quint32 hashOf(QByteArrayView text);
    // The slot holding `text`, or the empty slot where it would go.
    size_t slotOf(QByteArrayView text, quint32 hash) const;
    void grow();

    QByteArray bytes;
    std::vector<Entry> entries;
    // Entry number + 1 per slot, 0 for an empty one; a power of two long.
    std::vector<quint32> slots;
};

} // namespace Gix
