/*
 * Serves a list through the iterator interface by moving one index, which next advances and peek
 * leaves alone.
 */
#pragma once

#include <QList>

#include "GixCore/dbi/gixdbiiterator.h"

namespace Gix {

// Iterates over its own copy of a list held in memory.
template <typename T>
class BufferedDbiIterator : public GixDbiIterator<T> {
public:
    explicit BufferedDbiIterator(const QList<T>& values, const T& defaultValue = T())
        : values(values), defaultValue(defaultValue) {
    }

    bool hasNext() override { return position < values.size(); }

    // Past the end, next and peek both give defaultValue, which may equal a stored value, so only
    // hasNext tells the end reliably.
    T next() override {
        if (!hasNext()) {
            return defaultValue;
        }
        return values.at(position++);
    }

    T peek() override {
        if (!hasNext()) {
            return defaultValue;
        }
        return values.at(position);
    }

private:
    QList<T> values;
    qsizetype position = 0;
    T defaultValue;
};

} // namespace Gix
