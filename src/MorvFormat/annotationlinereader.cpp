/*
 * Cuts a byte stream into text lines and picks columns and coordinates out of them without copying
 * a line. readLine looks for a line break from scanPosition on; deliverLine publishes the line
 * found and moves the start of the unread bytes behind it; when no break is left, fillBuffer
 * shifts the unread tail to the front and appends a block. These three share offsets counted from
 * the buffer's start, so whatever moves the bytes must shift the offsets too. Line errors name the
 * current line number, which is therefore raised before a line is judged.
 */
#include "MorvFormat/annotationlinereader.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstring>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"

namespace Gix {

namespace {

// Large blocks keep the adapter's per-call costs (the gzip history ring,
// the plain buffer's copy) out of the per-line path.
constexpr qsizetype kBlockSize = 1024 * 1024;
// Less free space than this behind a long line: grow rather than read in
// ever smaller pieces.
constexpr qsizetype kMinReadSize = 64 * 1024;
// Of a malformed attribute, the part a message shows.
constexpr qsizetype kMaxQuotedBytes = 100;

// IOAdapterUtils::binaryDataBytes as a plain table: one lookup per byte of
// the file.
const std::array<bool, 256>& binaryByteTable() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> result{};
        const TerminatorSet& binary = IOAdapterUtils::binaryDataBytes();
        for (int byte = 0; byte < 256; byte++) {
            result[byte] = binary.test(byte);
        }
        return result;
    }();
    return table;
}

} // namespace

AnnotationLineReader::AnnotationLineReader(IOAdapter* adapter)
    : input(adapter),
      buffer(kBlockSize, Qt::Uninitialized) {
}

bool AnnotationLineReader::readLine(GixOpStatus& os) {
    if (currentLineNumber % kLinesPerPoll == 0) {
        os.setProgress(input->progressPercent());
        if (os.isCanceled()) {
            return false;
        }
    }
    while (true) {
        const char* data = buffer.constData();
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(data + scanPosition, '\n', unreadEnd - scanPosition));
        // The search for a CR stops at the LF: in "a\nb\rc" it covers only the "a", and the CR is
        // left for a later line. Without this limit, a file with LF endings would have the rest of
        // the buffer searched for a CR at each line.
        const qsizetype crLimit = lineFeed != nullptr ? lineFeed - data : unreadEnd;
        const auto* carriageReturn =
            static_cast<const char*>(std::memchr(data + scanPosition, '\r', crLimit - scanPosition));
        if (carriageReturn != nullptr) {
            const qsizetype at = carriageReturn - data;
            if (at + 1 < unreadEnd) {
                // In "ab\r\ncd" the CR is at 2 and the next line starts at 4; in "ab\rcd" it
                // starts at 3.
                return deliverLine(at, data[at + 1] == '\n' ? at + 2 : at + 1, os);
            }
            if (inputEnded) {
                return deliverLine(at, at + 1, os);
            }
            // Whether an LF follows is in the next block.
            scanPosition = at;
        } else if (lineFeed != nullptr) {
            const qsizetype at = lineFeed - data;
            return deliverLine(at, at + 1, os);
        } else if (inputEnded) {
            // Delivers a last line that has no line break. Input that ends in a break leaves
            // unreadStart equal to unreadEnd, so it gives no extra empty line, and the false
            // result comes with no error.
            return unreadStart < unreadEnd && deliverLine(unreadEnd, unreadEnd, os);
        } else {
            scanPosition = unreadEnd;
        }
        // The line under way is no text, or too long for one: report it now
        // rather than read on through what may be a whole file without a
        // line break.
        if (binaryAt >= unreadStart || unreadEnd - unreadStart >= kMaxLineBytes) {
            // No line in the buffer is known to be complete here, so a binary byte at or behind
            // unreadStart belongs to the line under way. The number is raised first, or the
            // message would name the line before.
            currentLineNumber++;
            currentLine = QByteArrayView();
            setLineError(binaryAt >= unreadStart
                             ? QCoreApplication::translate("Format10N", "Binary data where text is expected")
                             : QCoreApplication::translate("Format10N", "Line is too long"),
                         os);
            return false;
        }
        if (!fillBuffer(os)) {
            return false;
        }
    }
}

bool AnnotationLineReader::deliverLine(qsizetype lineEnd, qsizetype next, GixOpStatus& os) {
    currentLineNumber++;
    currentLine = QByteArrayView(buffer.constData() + unreadStart, lineEnd - unreadStart);
    // Lines before the binary byte in the same block are still delivered. On failure unreadStart
    // stays, so another call would stop at the same bytes again.
    if (binaryAt >= unreadStart && binaryAt < lineEnd) {
        setLineError(QCoreApplication::translate("Format10N", "Binary data where text is expected"), os);
        return false;
    }
    unreadStart = next;
    scanPosition = next;
    return true;
}

bool AnnotationLineReader::fillBuffer(GixOpStatus& os) {
    if (unreadStart > 0) {
        const qsizetype pending = unreadEnd - unreadStart;
        // The regions can overlap, hence memmove. With unreadStart 900 and both unreadEnd and
        // scanPosition 1000, the tail becomes bytes 0 to 99 and scanPosition 100. Views handed out
        // earlier now show other bytes.
        std::memmove(buffer.data(), buffer.constData() + unreadStart, static_cast<size_t>(pending));
        scanPosition -= unreadStart;
        if (binaryAt >= 0) {
            binaryAt -= unreadStart;
        }
        unreadStart = 0;
        unreadEnd = pending;
    }
    // With 1,000,000 unread bytes in the first buffer of 1,048,576, only 48,576 are free, fewer
    // than 65,536, so it doubles. The target pointer is taken after this, since resizing can move
    // the bytes.
    if (buffer.size() - unreadEnd < kMinReadSize) {
        buffer.resize(buffer.size() * 2);
    }
    char* target = buffer.data() + unreadEnd;
    const qint64 read = input->readBlock(target, buffer.size() - unreadEnd);
    if (read < 0 || input->hasReadError()) {
        os.setError(input->hasReadError()
                        ? input->getReadError()
                        : QCoreApplication::translate("Format10N", "Failed to read %1").arg(input->urlText()));
        return false;
    }
    if (read == 0) {
        inputEnded = true;
        return true;
    }
    // Only the first binary byte matters, because no line from there on is delivered; once it is
    // found, later blocks are not scanned.
    if (binaryAt < 0) {
        const std::array<bool, 256>& binary = binaryByteTable();
        for (qint64 i = 0; i < read; i++) {
            if (binary[static_cast<unsigned char>(target[i])]) {
                binaryAt = unreadEnd + i;
                break;
            }
        }
    }
    unreadEnd += read;
    return true;
}

void AnnotationLineReader::setLineError(const QString& message, GixOpStatus& os) const {
    IOAdapterUtils::setLineError(input, currentLineNumber, message, os);
}

bool AnnotationLineReader::parseInterval(QByteArrayView startText, QByteArrayView endText, qint64& start, qint64& end,
                                         GixOpStatus& os) const {
    if (!parseCoordinate(startText, start)) {
        setLineError(invalidCoordinateMessage(startText), os);
        return false;
    }
    if (!parseCoordinate(endText, end)) {
        setLineError(invalidCoordinateMessage(endText), os);
        return false;
    }
    // Equal start and end are accepted as a feature of one base. Both outputs are already
    // overwritten when this fails.
    if (end < start) {
        setLineError(QCoreApplication::translate("Format10N", "End %1 is before start %2").arg(end).arg(start), os);
        return false;
    }
    return true;
}

bool AnnotationLineReader::splitFeatureLine(QByteArrayView* columns, qint64& start, qint64& end,
                                            GixOpStatus& os) const {
    const int columnCount = splitColumns(currentLine, '\t', columns, kFeatureColumnCount);
    if (columnCount != kFeatureColumnCount) {
        setLineError(
            QCoreApplication::translate("Format10N", "Expected 9 tab-separated columns, found %1").arg(columnCount),
            os);
        return false;
    }
    return parseInterval(columns[3], columns[4], start, end, os);
}

void AnnotationLineReader::setAttributeError(QByteArrayView attribute, GixOpStatus& os) const {
    setLineError(QCoreApplication::translate("Format10N", "Malformed attribute: %1")
                     .arg(QString::fromUtf8(attribute.first(std::min(attribute.size(), kMaxQuotedBytes)))),
                 os);
}

bool AnnotationLineReader::isBlank(QByteArrayView line) {
    for (char c : line) {
        if (!isBlankByte(c)) {
            return false;
        }
    }
    return true;
}

QByteArrayView AnnotationLineReader::trimmedBlanks(QByteArrayView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankByte(text[start])) {
        start++;
    }
    while (end > start && isBlankByte(text[end - 1])) {
        end--;
    }
    return text.sliced(start, end - start);
}

// The text "a\t\tb" split at tabs gives three columns, the middle one empty, and an empty line
// gives one empty column.
int AnnotationLineReader::splitColumns(QByteArrayView line, char separator, QByteArrayView* columns, int maxColumns) {
    int count = 0;
    const char* columnStart = line.data();
    const char* const end = line.data() + line.size();
    while (true) {
        const auto* at =
            static_cast<const char*>(std::memchr(columnStart, separator, static_cast<size_t>(end - columnStart)));
        const char* columnEnd = at != nullptr ? at : end;
        if (count < maxColumns) {
            columns[count] = QByteArrayView(columnStart, columnEnd - columnStart);
        }
        count++;
        if (at == nullptr) {
            return count;
        }
        columnStart = at + 1;
    }
}

// The text " a  b " gives two columns, and an empty line gives none where splitColumns counts one.
int AnnotationLineReader::splitAtBlanks(QByteArrayView line, QByteArrayView* columns, int maxColumns) {
    int count = 0;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (true) {
        while (i < size && isBlankByte(line[i])) {
            i++;
        }
        if (i == size) {
            return count;
        }
        const qsizetype columnStart = i;
        while (i < size && !isBlankByte(line[i])) {
            i++;
        }
        if (count < maxColumns) {
            columns[count] = line.sliced(columnStart, i - columnStart);
        }
        count++;
    }
}

bool AnnotationLineReader::nextField(QByteArrayView text, char separator, qsizetype& position, QByteArrayView& field) {
    // A position equal to the size still stands for one empty piece: "a," gives "a" with position
    // 2, then an empty field with position 3, and only then false.
    if (position > text.size()) {
        return false;
    }
    qsizetype end = text.indexOf(separator, position);
    if (end < 0) {
        end = text.size();
    }
    field = text.sliced(position, end - position);
    position = end + 1;
    return true;
}

bool AnnotationLineReader::parseCoordinate(QByteArrayView text, qint64& value) {
    // More digits than the largest coordinate has are out of range, and
    // would overflow below.
    constexpr qsizetype kMaxDigits = 10;
    if (text.isEmpty() || text.size() > kMaxDigits) {
        return false;
    }
    qint64 result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + (c - '0');
    }
    // Ten digits can still be too large: 2147483648 passes the length check and stops here. The
    // output is written only on success.
    if (result > kMaxCoordinate) {
        return false;
    }
    value = result;
    return true;
}

QString AnnotationLineReader::invalidCoordinateMessage(QByteArrayView text) {
    return QCoreApplication::translate("Format10N", "Invalid coordinate: %1 (a whole number from 0 to %2 is expected)")
        .arg(QString::fromUtf8(text))
        .arg(kMaxCoordinate);
}

} // namespace Gix
