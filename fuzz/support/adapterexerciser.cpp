/*
 * Runs a script of reads, skips and queries on an adapter and checks the results against the bytes
 * of a StreamModel. run() decodes one operation at a time; each calls the adapter first, then asks
 * stoppedByError(), and only then compares, because a damaged stream may fail anywhere. The
 * operations share `position`, where the adapter must stand, and `furthest`, how far it has read,
 * which limits backward skips. After the script, drain() reads the rest and demands a complete end
 * or a reported error. Targets call splitScriptedInput() and readPastFiller() before they build
 * the exerciser.
 */
#include "support/adapterexerciser.h"

#include <QString>

#include <vector>

#include "GixCore/io/ioadapter.h"
#include "GixCore/util/terminatorsets.h"
#include "support/fuzzsupport.h"

namespace Gix {

namespace {

constexpr qint64 kStep = IOAdapter::kReadUntilStep;
constexpr qint64 kDrainBlock = 4096;
constexpr size_t kMaxScript = 63;

TerminatorSet singleByte(char c) {
    TerminatorSet set;
    // Where char is signed, a byte from 0x80 on would be negative without the cast and index
    // outside the set.
    set.set(static_cast<unsigned char>(c));
    return set;
}

// The sets the parsers pass.
const TerminatorSet& terminatorSet(int index) {
    static const TerminatorSet sets[] = {
        TerminatorSets::lineBreaks(),
        TerminatorSets::whitespace(),
        TerminatorSets::digits(),
        singleByte('~'),
        singleByte('>'),
        ~TerminatorSets::whitespace(),
    };
    // Callers may pass an index beyond the table; it wraps, so 31 selects entry 1, whitespace.
    return sets[index % (sizeof(sets) / sizeof(sets[0]))];
}

// Scripts select a mode by its index here, so another order would change what existing seed inputs
// do.
const TerminatorMode kModes[] = {TerminatorMode::Exclude, TerminatorMode::Include, TerminatorMode::Discard};

QString describe(const char* operation, qint64 position) {
    return QStringLiteral("%1 at model position %2").arg(QLatin1String(operation)).arg(position);
}

// Where the read of a scan that stopped at `stop`, of at most `limit` bytes,
// ended: the scan reads whole steps and pushes back what lies past the stop.
// A scan that found nothing (`stop == limit`) ends at `limit`.
qint64 scanReadEnd(qint64 stop, qint64 limit) {
    // With steps of 1,024 and a limit of 4,095, a stop at 1,500 gives 2,048. A stop at 1,024 gives
    // 2,048 too, as that byte is the first of the second step.
    return qMin(limit, (stop / kStep + 1) * kStep);
}

} // namespace

ScriptedInput splitScriptedInput(const uint8_t* data, size_t size) {
    // With 10 bytes and a last byte of 5, the script is 5 bytes and the content 4. With 3 bytes
    // and a last byte of 200, 200 % 64 = 8 is cut to the 2 bytes there are, and the content is
    // empty.
    const size_t scriptSize = size == 0 ? 0 : qMin<size_t>(data[size - 1] % (kMaxScript + 1), size - 1);
    const size_t contentSize = size == 0 ? 0 : size - 1 - scriptSize;
    ScriptedInput input;
    input.content = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(contentSize));
    // Points into the fuzzer's input, unlike the content, which is copied; the input must outlive
    // the use of the script.
    input.script = data + contentSize;
    input.scriptSize = scriptSize;
    return input;
}

void readPastFiller(IOAdapter& adapter, qint64 filler) {
    if (filler <= 0) {
        return;
    }
    QByteArray skipped(static_cast<int>(filler), Qt::Uninitialized);
    FUZZ_CHECK(adapter.readBlock(skipped.data(), filler) == filler, QStringLiteral("filler"));
}

// Adapter, model and script are referred to, not copied, so they must live until run() has
// returned.
AdapterExerciser::AdapterExerciser(IOAdapter& adapter, const StreamModel& model, const uint8_t* script,
                                   size_t scriptSize)
    : adapter(adapter), model(model), script(script), scriptSize(scriptSize) {}

void AdapterExerciser::run() {
    // Starts from the adapter's own position, so that a filler already read counts as delivered
    // history.
    position = adapter.position();
    furthest = position;
    expectPosition("start");
    while (scriptPosition < scriptSize && !stoppedByError()) {
        const uint8_t op = nextByte();
        // Each round takes at least one script byte, so the loop ends. For the values 0 to 6 the
        // upper bits of the operation byte are ignored.
        switch (op % 8) {
            case 0:
                readBlock(sizeParameter());
                break;
            case 1: {
                // Read in a statement of its own: sizeParameter() takes script bytes too, and the
                // order in which arguments are evaluated is not fixed. A choice of 100 gives set 4
                // and mode 1, Include.
                const uint8_t choice = nextByte();
                readUntil(sizeParameter(), choice % 6, (choice / 6) % 3);
                break;
            }
            case 2:
                readLine(sizeParameter());
                break;
            case 3:
                skip(skipParameter());
                break;
            case 4:
                atEnd();
                break;
            case 5:
                readChar();
                break;
            case 6:
                queries();
                break;
            default:
                // Only the value 7 gets here, and set and mode come from the operation byte
                // itself. For 255 they are 31 and 5, which readUntil() wraps to whitespace and
                // Discard.
                readUntil(sizeParameter(), op / 8, op / 48);
                break;
        }
    }
    drain();
}

uint8_t AdapterExerciser::nextByte() {
    // A script that ends within an operation supplies zeros, so the operation still runs: a size
    // becomes 1 and a skip -1.
    return scriptPosition < scriptSize ? script[scriptPosition++] : 0;
}

// Sizes around the places where the adapters change their ways: the steps of
// readUntil, the parsers' 4,095-byte reads, the gzip transfer buffer and its
// history.
qint64 AdapterExerciser::sizeParameter() {
    const uint8_t kind = nextByte();
    const uint8_t value = nextByte();
    // Each case yields at least 1, so no read asks for nothing and a result of 0 can only mean the
    // end.
    switch (kind % 4) {
        case 0:
            return value % 64 + 1;
        case 1:
            // The high four bits choose 0 to 4 steps and the low four an offset from -8 to 7: 0x2A
            // gives 2 * 1,024 + 2 = 2,050. A value of 3 would give -5 and is raised to 1.
            return qMax<qint64>(1, kStep * ((value >> 4) % 5) + (value & 15) - 8);
        case 2:
            return ((qint64(kind) << 8) | value) % 70000 + 1;
        default: {
            static const qint64 limits[] = {4095, 4096, 16384, 32768, 99999, 1};
            return limits[value % 6];
        }
    }
}

qint64 AdapterExerciser::skipParameter() {
    const uint8_t kind = nextByte();
    const uint8_t value = nextByte();
    switch (kind % 6) {
        case 0:
            return -(value % 64) - 1;
        case 1:
            // Reaches back up to 76,500 bytes; from a value of 110 on, which gives 33,000, it is
            // more than a history of 32 KiB.
            return -qint64(value) * 300;
        case 2:
            return value % 64;
        case 3:
            return qint64(value) * 300;
        case 4:
            return -32768 + (value % 16) - 8;
        default:
            // Aims at the offsets -8 to 7 of the stream, whatever the position; the negative ones
            // must be refused.
            return -position + (value % 16) - 8;
    }
}

qint64 AdapterExerciser::available() const {
    // A skip may have left a plain file beyond its end: at position 130 of 100 bytes this is 0,
    // not -30.
    return qMax<qint64>(0, model.bytes.size() - position);
}

qint64 AdapterExerciser::scanWhile(const TerminatorSet& set, bool inSet, qint64 from, qint64 end) const {
    qint64 at = from;
    // The offsets count from `position`, and `end` must not exceed available(), or the access
    // would leave the model's bytes.
    while (at < end && set.test(static_cast<unsigned char>(model.bytes.at(position + at))) == inSet) {
        at++;
    }
    return at;
}

bool AdapterExerciser::stoppedByError() {
    if (!adapter.hasReadError()) {
        return false;
    }
    // An error on an intact stream fails here, so callers see true only for a damaged one.
    FUZZ_CHECK(!model.complete, QStringLiteral("read error on an intact stream: %1").arg(adapter.getReadError()));
    return true;
}

void AdapterExerciser::expectPosition(const char* operation) {
    if (stoppedByError()) {
        return;
    }
    FUZZ_CHECK(adapter.position() == position,
               describe(operation, position) + QStringLiteral(": adapter position %1").arg(adapter.position()));
}

void AdapterExerciser::expectBytes(const char* delivered, qint64 count, const char* operation) {
    // Compares at the current position, so callers must move `position` afterwards. The limit
    // holds for damaged streams too: nothing may be delivered beyond the model's bytes.
    FUZZ_CHECK(count <= available(),
               describe(operation, position) + QStringLiteral(": %1 bytes past the end").arg(count));
    const QByteArray got(delivered, static_cast<int>(count));
    FUZZ_CHECK(got == model.bytes.mid(static_cast<int>(position), static_cast<int>(count)),
               describe(operation, position) + QStringLiteral(": delivered bytes differ from the stream"));
}

void AdapterExerciser::readBlock(qint64 size) {
    std::vector<char> buffer(static_cast<size_t>(size));
    const qint64 read = adapter.readBlock(buffer.data(), size);
    if (stoppedByError()) {
        return;
    }
    FUZZ_CHECK(read >= 0, describe("readBlock", position) + QStringLiteral(": -1 without a read error"));
    expectBytes(buffer.data(), read, "readBlock");
    // An intact stream must fill the request or reach the end: with 100 bytes left, a read of
    // 4,096 returns exactly 100. A damaged one may return less.
    if (model.complete) {
        FUZZ_CHECK(read == qMin(size, available()),
                   describe("readBlock", position) + QStringLiteral(": %1 of %2 bytes").arg(read).arg(size));
    }
    position += read;
    furthest = qMax(furthest, position);
    expectPosition("readBlock");
}

// The result is fixed by the rules of readUntil: a run of terminators is
// taken up to the first other byte, but never past the step of 1,024 bytes in
// which it began.
void AdapterExerciser::readUntil(qint64 maxSize, int setIndex, int modeIndex) {
    const TerminatorSet& set = terminatorSet(setIndex);
    const TerminatorMode mode = kModes[modeIndex % 3];
    std::vector<char> buffer(static_cast<size_t>(maxSize));
    bool found = false;
    const qint64 count = adapter.readUntil(buffer.data(), maxSize, set, mode, &found);
    if (stoppedByError()) {
        return;
    }
    // Taken from the adapter's position because in Discard mode the count leaves out the
    // terminators that were passed.
    const qint64 consumed = adapter.position() - position;
    FUZZ_CHECK(consumed >= 0 && consumed <= maxSize,
               describe("readUntil", position) + QStringLiteral(": moved by %1").arg(consumed));
    // Covers the consumed bytes, not just the counted ones, so the buffer must hold discarded
    // terminators as well.
    expectBytes(buffer.data(), consumed, "readUntil");

    const qint64 limit = qMin(maxSize, available());
    const qint64 first = scanWhile(set, false, 0, limit);
    const qint64 readEnd = scanReadEnd(first, limit);
    qint64 expectedConsumed = first;
    qint64 expectedCount = first;
    // With terminators at the offsets 1,020 to 1,030 and a large enough maximum, the run is cut at
    // 1,024. Include then consumes and counts 1,024, Discard consumes 1,024 but counts 1,020, and
    // Exclude stops at 1,020 for both.
    if (first < limit && mode != TerminatorMode::Exclude) {
        expectedConsumed = scanWhile(set, true, first, readEnd);
        expectedCount = mode == TerminatorMode::Include ? expectedConsumed : first;
    }
    if (model.complete) {
        const QString detail = describe("readUntil", position)
                               + QStringLiteral(": max %1 set %2 mode %3: consumed %4 counted %5 found %6, expected "
                                                "%7 %8 %9")
                                     .arg(maxSize)
                                     .arg(setIndex)
                                     .arg(modeIndex)
                                     .arg(consumed)
                                     .arg(count)
                                     .arg(found)
                                     .arg(expectedConsumed)
                                     .arg(expectedCount)
                                     .arg(first < limit);
        FUZZ_CHECK(consumed == expectedConsumed && count == expectedCount && found == (first < limit), detail);
    }
    // Bytes that were read and pushed back have entered the history too, so the end of the read
    // counts, not the stop. This must use the position from before the move.
    furthest = qMax(furthest, position + readEnd);
    position += consumed;
    expectPosition("readUntil");
}

void AdapterExerciser::readLine(qint64 maxSize) {
    std::vector<char> buffer(static_cast<size_t>(maxSize));
    bool found = false;
    const qint64 count = adapter.readLine(buffer.data(), maxSize, &found);
    if (stoppedByError()) {
        return;
    }
    const qint64 consumed = adapter.position() - position;
    FUZZ_CHECK(count >= 0 && count <= consumed,
               describe("readLine", position) + QStringLiteral(": counted %1").arg(count));
    // The line break is consumed but not counted, and unlike in readUntil() the buffer is not
    // checked for it.
    expectBytes(buffer.data(), count, "readLine");
    if (model.complete) {
        const qint64 limit = qMin(maxSize, available());
        const qint64 end = scanWhile(TerminatorSets::lineBreaks(), false, 0, limit);
        qint64 expectedConsumed = end;
        if (end < limit) {
            expectedConsumed++;
            // The look for the LF goes by the end of the stream, not by the maximum: "ABCD\r\n"
            // read with a maximum of 5 counts 4 and consumes 6.
            const bool crLf = model.bytes.at(position + end) == '\r' && position + end + 1 < model.bytes.size()
                              && model.bytes.at(position + end + 1) == '\n';
            if (crLf) {
                expectedConsumed++;
            }
        }
        const qint64 readEnd = scanReadEnd(end, limit);
        // A CR is followed by a look at the next byte.
        const qint64 lookedAt = end == limit ? end : model.bytes.at(position + end) == '\r' ? end + 2 : end + 1;
        // A CR at offset 1,023 moves the furthest point to 1,025, whether or not an LF follows, as
        // long as the stream has that byte.
        furthest = qMax(furthest, position + qMin(qMax(readEnd, lookedAt), available()));
        FUZZ_CHECK(count == end && consumed == expectedConsumed && found == (end < limit),
                   describe("readLine", position)
                       + QStringLiteral(": max %1: counted %2 consumed %3, expected %4 %5")
                             .arg(maxSize)
                             .arg(count)
                             .arg(consumed)
                             .arg(end)
                             .arg(expectedConsumed));
    }
    position += consumed;
    furthest = qMax(furthest, position);
    expectPosition("readLine");
}

void AdapterExerciser::skip(qint64 bytes) {
    const bool moved = adapter.skip(bytes);
    if (stoppedByError()) {
        return;
    }
    const qint64 target = position + bytes;
    if (!model.complete) {
        // Bytes beyond what a damaged stream delivered cannot be predicted.
        position = adapter.position();
        FUZZ_CHECK(position <= model.bytes.size() && (!moved || position == target),
                   describe("skip", position) + QStringLiteral(": by %1 returned %2").arg(bytes).arg(moved));
        furthest = qMax(furthest, position);
        return;
    }
    // With 50,000 bytes delivered and a history of 32,768, offset 17,232 can still be reached and
    // 17,231 cannot.
    const qint64 oldest = model.history < 0 ? 0 : qMax<qint64>(0, furthest - model.history);
    if (bytes <= 0 || target <= furthest) {
        const bool allowed = target >= oldest;
        FUZZ_CHECK(
            moved == allowed,
            describe("skip", position)
                + QStringLiteral(": by %1 returned %2, oldest revisitable %3").arg(bytes).arg(moved).arg(oldest));
        // After a refusal the model stays put, and expectPosition() below checks that the adapter
        // did too.
        if (allowed) {
            position = target;
        }
    } else if (model.skipsPastEnd) {
        FUZZ_CHECK(moved, describe("skip", position) + QStringLiteral(": forward by %1 failed").arg(bytes));
        position = target;
    } else {
        const bool reachable = target <= model.bytes.size();
        FUZZ_CHECK(moved == reachable,
                   describe("skip", position) + QStringLiteral(": forward by %1 returned %2").arg(bytes).arg(moved));
        // A failed forward skip still uses up the stream: from 90 of 100 bytes, a skip by 20
        // returns false and ends at 100.
        position = qMin<qint64>(target, model.bytes.size());
    }
    furthest = qMax(furthest, position);
    expectPosition("skip");
}

void AdapterExerciser::atEnd() {
    const bool end = adapter.atEnd();
    if (stoppedByError()) {
        return;
    }
    if (model.complete) {
        FUZZ_CHECK(end == (available() == 0), describe("atEnd", position));
    }
    // To answer, the adapter may have to read one byte ahead, which then counts as delivered.
    furthest = qMax(furthest, qMin<qint64>(position + 1, model.bytes.size()));
    expectPosition("atEnd");
}

void AdapterExerciser::readChar() {
    char c = 0;
    const bool read = adapter.readChar(&c);
    if (stoppedByError()) {
        return;
    }
    if (read) {
        expectBytes(&c, 1, "readChar");
        position++;
    } else if (model.complete) {
        FUZZ_CHECK(available() == 0, describe("readChar", position));
    }
    furthest = qMax(furthest, position);
    expectPosition("readChar");
}

void AdapterExerciser::queries() {
    const int progress = adapter.progressPercent();
    if (position <= model.bytes.size()) {
        FUZZ_CHECK(progress >= 0 && progress <= 100, describe("progressPercent", position) + QString::number(progress));
    }
    const qint64 left = adapter.bytesLeft();
    // Not clamped as in available(): at position 104 of 100 bytes a plain file must answer -4.
    FUZZ_CHECK(left == (model.knowsBytesLeft ? model.bytes.size() - position : -1),
               describe("bytesLeft", position) + QString::number(left));
    expectPosition("queries");
}

void AdapterExerciser::drain() {
    std::vector<char> buffer(kDrainBlock);
    while (!stoppedByError()) {
        const qint64 read = adapter.readBlock(buffer.data(), kDrainBlock);
        if (stoppedByError()) {
            break;
        }
        FUZZ_CHECK(read >= 0, describe("drain", position) + QStringLiteral(": -1 without a read error"));
        if (read == 0) {
            break;
        }
        expectBytes(buffer.data(), read, "drain");
        // `furthest` is left alone, as no skip follows.
        position += read;
    }
    if (model.complete) {
        FUZZ_CHECK(!adapter.hasReadError() && available() == 0,
                   describe("drain", position) + QStringLiteral(": ended before the end of the stream"));
    } else {
        // Catches an adapter that ends a damaged stream with a plain 0, as if it were complete.
        FUZZ_CHECK(adapter.hasReadError(), describe("drain", position) + QStringLiteral(": damage not reported"));
    }
}

} // namespace Gix
