/*
 * Builds line and terminator reading, end detection and error look-ahead on two operations each
 * adapter supplies, readBlock and skip. Some helpers read ahead and then step back with a negative
 * skip, so an adapter must be able to revisit at least the bytes of one read step. Name and mode
 * questions go to the factory, which must outlive the adapter.
 */
#include "GixCore/io/ioadapter.h"

#include <QByteArray>

#include "GixCore/io/ioadapterfactory.h"

namespace Gix {

IOAdapter::IOAdapter(IOAdapterFactory* factory)
    : factory(factory) {
}

QString IOAdapter::adapterName() const {
    return factory->adapterName();
}

bool IOAdapter::supportsMode(IOMode mode) const {
    return factory->supportsMode(mode);
}

qint64 IOAdapter::readUntil(char* buffer, qint64 maxSize, const TerminatorSet& terminators, TerminatorMode mode,
                            bool* terminatorFound) {
    char* end = buffer + maxSize;
    char* writePos = buffer;
    bool found = false;
    qint64 dropped = 0;
    while (writePos < end) {
        const qint64 wanted = qMin<qint64>(end - writePos, kReadUntilStep);
        const qint64 arrived = qMax<qint64>(0, readBlock(writePos, wanted));
        // A short read means the data ended or failed, so the limit shrinks to what arrived and no
        // further block is requested.
        if (arrived < wanted) {
            end = writePos + arrived;
        }
        char* const stepEnd = writePos + arrived;
        char* scan = writePos;
        bool stoppedEarly = false;
        for (; scan < stepEnd; scan++) {
            if (terminators.test(static_cast<unsigned char>(*scan))) {
                found = true;
                if (mode == TerminatorMode::Exclude) {
                    stoppedEarly = true;
                    break;
                }
                // Discarded terminators stay in the buffer but not in the result: for "ab", LF,
                // "c" the 'c' is pushed back and 3 - 1 = 2 is returned.
                if (mode == TerminatorMode::Discard) {
                    dropped++;
                }
            } else if (found) {
                stoppedEarly = true;
                break;
            }
        }
        if (stoppedEarly || found) {
            const qint64 unscanned = stepEnd - scan;
            if (unscanned > 0) {
                // These bytes were read but belong to the next call.
                skip(-unscanned);
            }
            writePos = scan;
            break;
        }
        writePos = stepEnd;
    }
    if (terminatorFound != nullptr) {
        *terminatorFound = found;
    }
    return (writePos - buffer) - dropped;
}

bool IOAdapter::readChar(char* c) {
    return readBlock(c, 1) == 1;
}

qint64 IOAdapter::readLine(char* buffer, qint64 maxSize, bool* terminatorFound) {
    bool found = false;
    const qint64 length = readUntil(buffer, maxSize, TerminatorSets::lineBreaks(), TerminatorMode::Exclude, &found);
    if (found) {
        char lineBreak = 0;
        readChar(&lineBreak);
        char next = 0;
        // A lone CR also ends a line: in "a", CR, "b" the 'b' is read to look for an LF and then
        // given back.
        if (lineBreak == '\r' && readChar(&next) && next != '\n') {
            skip(-1);
        }
    }
    if (terminatorFound != nullptr) {
        *terminatorFound = found;
    }
    return length;
}

qint64 IOAdapter::position() const {
    return -1;
}

QString IOAdapter::urlText() const {
    return url().getURLString();
}

bool IOAdapter::atEnd() {
    char c = 0;
    if (readBlock(&c, 1) == 1) {
        skip(-1);
        return false;
    }
    // A failed read ends here too; hasReadError() tells the difference.
    return true;
}

bool IOAdapter::readErrorAhead(qint64 limit) {
    constexpr qint64 kBlockSize = 65536;
    QByteArray block(static_cast<int>(kBlockSize), Qt::Uninitialized);
    // An error already recorded ends this at once; otherwise the bytes read are lost to the
    // caller, as nothing moves back.
    for (qint64 left = limit; left > 0 && !hasReadError();) {
        const qint64 read = readBlock(block.data(), qMin(left, kBlockSize));
        if (read <= 0) {
            break;
        }
        left -= read;
    }
    return hasReadError();
}

void IOAdapter::setReadError(const QString& error) {
    if (readError.isEmpty()) {
        readError = error;
    }
}

} // namespace Gix
