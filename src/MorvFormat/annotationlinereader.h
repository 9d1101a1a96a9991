#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>

namespace Gix {

class GixOpStatus;
class IOAdapter;

// The lines of a genome-wide annotation file, read in large blocks into one
// reused buffer: a line is a view into that buffer, valid until the next
// call. LF, CR LF and a lone CR each end a line; lines may be of any length
// up to kMaxLineBytes.
// Also the column helpers the GTF, GFF3 and BED readers share.
class AnnotationLineReader {
public:
    // Lines between two progress reports and cancel polls: the progress asks
    // the file for its position, which costs more than a line.
    static constexpr int kLinesPerPoll = 4096;
    // Real lines, long GFF3 attribute columns included, stay far below; a
    // longer one is no annotation line, and reading on would only fill the
    // memory with what may be a whole file without a line break.
    static constexpr qsizetype kMaxLineBytes = 256 * 1024 * 1024;
    // Feature locations are indexed as 32-bit numbers.
    static constexpr qint64 kMaxCoordinate = 2147483647;
    // The columns of a GTF or GFF3 line.
    static constexpr int kFeatureColumnCount = 9;

    explicit AnnotationLineReader(IOAdapter* adapter);

    // Moves to the next line. False at the end of the input, on a cancel, on
    // a read error (the adapter's, set on `os`) and on a line holding binary
    // data (a line error): the status tells which.
    bool readLine(GixOpStatus& os);

    QByteArrayView line() const { return currentLine; }
    // 1-based number of the current line.
    qint64 lineNumber() const { return currentLineNumber; }
    IOAdapter* adapter() const { return input; }

    // "<url>, line <n>: <message>" for the current line.
    void setLineError(const QString& message, GixOpStatus& os) const;
    // The 1-based inclusive start and end columns of GTF and GFF3: two
    // coordinates, the end not before the start. False after a line error.
    bool parseInterval(QByteArrayView startText, QByteArrayView endText, qint64& start, qint64& end,
                       GixOpStatus& os) const;
    // Splits the current line, of GTF or GFF3, into its kFeatureColumnCount
    // tab-separated columns and parses its start and end (columns 4 and 5)
    // as parseInterval does. False after a line error.
    bool splitFeatureLine(QByteArrayView* columns, qint64& start, qint64& end, GixOpStatus& os) const;
    // The line error for a malformed attribute: its first bytes.
    void setAttributeError(QByteArrayView attribute, GixOpStatus& os) const;

    // Empty or of spaces and tabs only.
    static bool isBlank(QByteArrayView line);
    static bool isBlankByte(char c) { return c == ' ' || c == '\t'; }
    // Without the spaces and tabs at its ends.
    static QByteArrayView trimmedBlanks(QByteArrayView text);

    // Splits at every `separator`, empty columns included; stores the first
    // `maxColumns` in `columns` and returns how many there are in all.
    static int splitColumns(QByteArrayView line, char separator, QByteArrayView* columns, int maxColumns);
    // As splitColumns, at runs of spaces and tabs, ignoring those at the ends.
    static int splitAtBlanks(QByteArrayView line, QByteArrayView* columns, int maxColumns);
    // The piece of `text` from `position` to the next `separator` or the
    // end, in `field`, and `position` moved behind it; n separators give
    // n + 1 pieces, empty ones included. Start at 0; false after the last.
    static bool nextField(QByteArrayView text, char separator, qsizetype& position, QByteArrayView& field);
    // An attribute a GTF or GFF3 reader takes, and where its value goes.
    struct AttributeField {
        QByteArrayView key;
        QByteArrayView* value;
    };
    // Stores `value` in the field of `key` among `fields` unless that holds
    // a value already: of a repeated attribute the first counts. A key not
    // among them is ignored. Here rather than in the source because it runs
    // for every attribute of every line: inlined, with the table's size
    // known, it unrolls into the compares an if-chain would make, and an
    // out-of-line loop costs the GTF reader some 5%.
    template<size_t N>
    static void keepFirst(QByteArrayView key, QByteArrayView value, const AttributeField (&fields)[N]) {
        for (const AttributeField& field : fields) {
            if (key == field.key) {
                if (field.value->isNull()) {
                    *field.value = value;
                }
                return;
            }
        }
    }

    // A decimal number from 0 to kMaxCoordinate, of digits only.
    static bool parseCoordinate(QByteArrayView text, qint64& value);
    // The message for a text parseCoordinate refuses.
    static QString invalidCoordinateMessage(QByteArrayView text);

private:
    // Reads the next block behind the unread bytes, moving those to the
    // front and growing the buffer when they nearly fill it. False on a read
    // error, set on `os`.
    bool fillBuffer(GixOpStatus& os);
    // Makes buffer[unreadStart, lineEnd) the current line and continues at
    // `next`.
    bool deliverLine(qsizetype lineEnd, qsizetype next, GixOpStatus& os);

    IOAdapter* input;
    QByteArray buffer;
    // The unread bytes are buffer[unreadStart, unreadEnd); those before
    // scanPosition hold no line break.
    qsizetype unreadStart = 0;
    qsizetype unreadEnd = 0;
    qsizetype scanPosition = 0;
    // Index in `buffer` of the first byte no text holds, or -1: blocks are
    // scanned once as they arrive rather than line by line.
    qsizetype binaryAt = -1;
    bool inputEnded = false;
    QByteArrayView currentLine;
    qint64 currentLineNumber = 0;
};

} // namespace Gix
