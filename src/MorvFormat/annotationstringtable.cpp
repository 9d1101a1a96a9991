/*
 * Gives each distinct byte string a number, using linear probing over a slot table. intern and
 * find both go through slotOf, which ends only at a match or an empty slot, so intern keeps at
 * least half the slots empty, and find returns early while there are no slots.
 */
#include "MorvFormat/annotationstringtable.h"

#include <QHash>

#include <cstring>

namespace Gix {

namespace {

constexpr size_t kInitialSlots = 1024;

} // namespace

quint32 AnnotationStringTable::hashOf(QByteArrayView text) {
    return static_cast<quint32>(qHash(text));
}

size_t AnnotationStringTable::slotOf(QByteArrayView text, quint32 hash) const {
    const size_t mask = slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 held = slots[slot];
        if (held == 0) {
            return slot;
        }
        const Entry& entry = entries[held - 1];
        if (entry.hash == hash && entry.length == static_cast<quint32>(text.size()) &&
            std::memcmp(bytes.constData() + entry.offset, text.data(), entry.length) == 0) {
            return slot;
        }
    }
}

quint32 AnnotationStringTable::find(QByteArrayView text) const {
    if (slots.empty()) {
        return kNone;
    }
    const quint32 held = slots[slotOf(text, hashOf(text))];
    return held == 0 ? kNone : held - 1;
}

quint32 AnnotationStringTable::intern(QByteArrayView text) {
    // At most half full, so that probes stay short.
    if ((entries.size() + 1) * 2 > slots.size()) {
        // With 512 strings in 1024 slots the sum is 1026 and the table doubles; the first call
        // creates it. Growing later would make the slot found below wrong.
        grow();
    }
    const quint32 hash = hashOf(text);
    const size_t slot = slotOf(text, hash);
    if (slots[slot] != 0) {
        return slots[slot] - 1;
    }
    const auto index = static_cast<quint32>(entries.size());
    // The offset is the size before the append, so this comes first.
    entries.push_back(Entry{bytes.size(), static_cast<quint32>(text.size()), hash});
    bytes.append(text.data(), text.size());
    slots[slot] = index + 1;
    return index;
}

QByteArrayView AnnotationStringTable::at(quint32 index) const {
    const Entry& entry = entries[index];
    return QByteArrayView(bytes.constData() + entry.offset, entry.length);
}

void AnnotationStringTable::grow() {
    std::vector<quint32> grown(slots.empty() ? kInitialSlots : slots.size() * 2, 0);
    const size_t mask = grown.size() - 1;
    for (size_t i = 0; i < entries.size(); i++) {
        // The stored hash spares hashing again, and as entries are distinct, the first empty slot
        // will do.
        size_t slot = entries[i].hash & mask;
        while (grown[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        grown[slot] = static_cast<quint32>(i + 1);
    }
    slots.swap(grown);
}

} // namespace Gix
