#include "GixFormat/fasta/fastafileadapter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>

#include <algorithm>
#include <array>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixFormat/fasta/fastaparsercallback.h"

namespace Gix {

namespace {

constexpr int kLineBufferSize = 4096;
constexpr int kMaxReadBytes = kLineBufferSize - 1;

const TerminatorSet& headerStart() {
    static const TerminatorSet set = [] {
        TerminatorSet result;
        result.set(static_cast<unsigned char>('>'));
        return result;
    }();
    return set;
}

const TerminatorSet& nonWhitespace() {
    static const TerminatorSet set = ~TerminatorSets::whitespace();
    return set;
}

bool isWhitespace(char c) {
    return TerminatorSets::whitespace().test(static_cast<unsigned char>(c));
}

// The first word of a header line, without the '>'.
QByteArrayView recordNameBytes(const char* header, qsizetype length) {
    qsizetype start = length > 0 && header[0] == '>' ? 1 : 0;
    while (start < length && isWhitespace(header[start])) {
        start++;
    }
    qsizetype end = start;
    while (end < length && !isWhitespace(header[end])) {
        end++;
    }
    return QByteArrayView(header + start, end - start);
}

// Sequence data is ASCII, while a header is UTF-8 text.
const TerminatorSet& binarySequenceBytes() {
    static const TerminatorSet set = [] {
        constexpr std::size_t kFirstNonAscii = 0x80;
        TerminatorSet result = IOAdapterUtils::binaryDataBytes();
        for (std::size_t byte = kFirstNonAscii; byte < result.size(); byte++) {
            result.set(byte);
        }
        return result;
    }();
    return set;
}

qint64 countLineFeeds(const char* data, qint64 length) {
    return std::count(data, data + length, '\n');
}

QString headerTooLong() {
    return QCoreApplication::translate("Format10N", "Header line is longer than %1 bytes").arg(kMaxFastaHeaderBytes);
}

// A chromosome of length 0 holds no position a SNP or a gene could name.
QString emptyRecord(QByteArrayView name) {
    if (name.isEmpty()) {
        return QCoreApplication::translate("Format10N", "A record without a name has no sequence");
    }
    return QCoreApplication::translate("Format10N", "Record %1 has no sequence").arg(QString::fromUtf8(name));
}

QString nameNotUtf8() {
    return QCoreApplication::translate("Format10N", "The record's name is not UTF-8 text");
}

// Worded as the errors are, for the one header line that is not UTF-8 text.
QString headerNotUtf8(IOAdapter* adapter, qint64 lineNumber) {
    const QString problem = QCoreApplication::translate(
        "Format10N", "The header line is not UTF-8 text; it is stored with its undecodable bytes replaced");
    return QCoreApplication::translate("Format10N", "%1, line %2: %3")
        .arg(adapter->urlText())
        .arg(lineNumber)
        .arg(problem);
}

QString binaryData() {
    return QCoreApplication::translate("Format10N", "Binary data where text is expected");
}

QString notAHeader() {
    return QCoreApplication::translate("Format10N", "Expected a FASTA header line starting with '>'");
}

QString invalidCharacter(char c) {
    if (c == '>') {
        return QCoreApplication::translate("Format10N",
                                           "'>' within a sequence line: a header line starts with it");
    }
    return QCoreApplication::translate("Format10N", "Invalid character '%1' in sequence data (expected letters, "
                                                    "'*' or '-')")
        .arg(QLatin1Char(c));
}

// A read error is no end of the input: the rest of the file is missing.
bool failedRead(IOAdapter* adapter, GixOpStatus& os) {
    if (!adapter->hasReadError()) {
        return false;
    }
    os.setError(adapter->getReadError());
    return true;
}

// Bases are letters, '*' (a stop) and '-' (a gap); white space between them
// is layout. Digits and other punctuation are refused: they are column
// numbers of a listing or another file altogether, and kept as bases they
// would shift every position after them.
enum class ByteKind : quint8 { Base, Whitespace, Invalid, Binary };

// One look-up per byte instead of several tests: the sequence loop is the
// import's hottest.
const std::array<ByteKind, 256>& byteKinds() {
    static const std::array<ByteKind, 256> kinds = [] {
        std::array<ByteKind, 256> result{};
        for (std::size_t byte = 0; byte < result.size(); byte++) {
            const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
            if (letter || byte == '*' || byte == '-') {
                result[byte] = ByteKind::Base;
            } else if (TerminatorSets::whitespace().test(byte)) {
                result[byte] = ByteKind::Whitespace;
            } else if (binarySequenceBytes().test(byte)) {
                result[byte] = ByteKind::Binary;
            } else {
                result[byte] = ByteKind::Invalid;
            }
        }
        return result;
    }();
    return kinds;
}

// Reads the sequence bytes of one record, handing on full chunks as they
// fill; `lineNumber` follows the line breaks it consumes. Runs of bases are
// copied whole. Ends before the '>' of the next header line, at the end of
// the input, or at the first error. Returns the bases it read.
qint64 readSequence(IOAdapter* adapter, FastaParserCallback* callback, int chunkSize, char* line, qint64& lineNumber,
                    GixOpStatus& os) {
    const std::array<ByteKind, 256>& kinds = byteKinds();
    const auto kindOf = [&kinds](char c) { return kinds[static_cast<unsigned char>(c)]; };
    QByteArray chunk;
    chunk.reserve(chunkSize);
    qint64 chunkPosition = adapter->position();
    qint64 basesRead = 0;
    // Only white space since the last line break: a '>' here starts a header.
    bool atLineStart = true;
    while (true) {
        bool headerStartFound = false;
        const qint64 pieceLength =
            adapter->readUntil(line, kMaxReadBytes, headerStart(), TerminatorMode::Exclude, &headerStartFound);
        if (failedRead(adapter, os)) {
            return basesRead;
        }
        if (pieceLength == 0) {
            if (headerStartFound && !atLineStart) {
                IOAdapterUtils::setLineError(adapter, lineNumber, invalidCharacter('>'), os);
                return basesRead;
            }
            if (!chunk.isEmpty()) {
                callback->onFastaData(chunkPosition, true, chunk.constData(), chunk.size(), os);
            }
            return basesRead;
        }
        // The whole piece, unless the chunk fills before its end.
        qint64 examined = 0;
        while (examined < pieceLength && chunk.size() < chunkSize) {
            const qint64 runLimit = std::min<qint64>(pieceLength, examined + (chunkSize - chunk.size()));
            qint64 runEnd = examined;
            while (runEnd < runLimit && kindOf(line[runEnd]) == ByteKind::Base) {
                runEnd++;
            }
            if (runEnd > examined) {
                chunk.append(line + examined, runEnd - examined);
                basesRead += runEnd - examined;
                atLineStart = false;
            }
            examined = runEnd;
            if (examined == pieceLength || chunk.size() == chunkSize) {
                break;
            }
            const char c = line[examined++];
            switch (kindOf(c)) {
                case ByteKind::Base:
                    break;
                case ByteKind::Whitespace:
                    if (c == '\n') {
                        lineNumber++;
                        atLineStart = true;
                    } else if (c == '\r') {
                        atLineStart = true;
                    }
                    break;
                case ByteKind::Invalid:
                    IOAdapterUtils::setLineError(adapter, lineNumber, invalidCharacter(c), os);
                    return basesRead;
                case ByteKind::Binary:
                    IOAdapterUtils::setLineError(adapter, lineNumber, binaryData(), os);
                    return basesRead;
            }
        }
        if (examined < pieceLength) {
            adapter->skip(examined - pieceLength);
        }
        if (chunk.size() == chunkSize) {
            callback->onFastaData(chunkPosition, true, chunk.constData(), chunk.size(), os);
            // Keeps the buffer: clear() would free it and every chunk would
            // grow a new one.
            chunk.resize(0);
            chunkPosition = adapter->position();
        }
        if (os.isCanceledOrFailed()) {
            return basesRead;
        }
    }
}

// Reads a header line whole into `header`, its line-break bytes included;
// leaves `header` empty at the end of the input. A line that does not start
// with '>', binary data and a line over kMaxFastaHeaderBytes are refused as
// they arrive, so that a file of something else is not held in memory first.
[[nodiscard]] bool readHeaderLine(IOAdapter* adapter, char* line, qint64 lineNumber, QByteArray& header,
                                  GixOpStatus& os) {
    header.resize(0);
    bool lineBreakFound = false;
    while (!lineBreakFound) {
        const qint64 pieceLength =
            adapter->readUntil(line, kMaxReadBytes, TerminatorSets::lineBreaks(), TerminatorMode::Include, &lineBreakFound);
        if (failedRead(adapter, os)) {
            return false;
        }
        // The end of the input: a last header line needs no line break.
        if (pieceLength == 0) {
            return true;
        }
        // Taken for a header, a line of bases would be lost, and every
        // position after it would move.
        if (header.isEmpty() && line[0] != '>') {
            IOAdapterUtils::setLineError(adapter, lineNumber, notAHeader(), os);
            return false;
        }
        if (IOAdapterUtils::holdsBinaryData(line, pieceLength)) {
            IOAdapterUtils::setLineError(adapter, lineNumber, binaryData(), os);
            return false;
        }
        if (header.size() + pieceLength > kMaxFastaHeaderBytes) {
            IOAdapterUtils::setLineError(adapter, lineNumber, headerTooLong(), os);
            return false;
        }
        header.append(line, pieceLength);
    }
    return true;
}

} // namespace

void parseFasta(IOAdapter* adapter, FastaParserCallback* callback, const FastaParserSettings& settings, GixOpStatus& os) {
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), );
    RECOVERY_CHECK(adapter->isOpen(), QStringLiteral("IO adapter is not open %1").arg(adapter->urlText()), );
    RECOVERY_CHECK(callback != nullptr, QStringLiteral("FastaParserCallback is NULL!"), );
    char line[kLineBufferSize];
    qint64 lineNumber = 1;
    QByteArray header;
    bool undecodableHeaderSeen = false;
    IOAdapterUtils::skipUtf8ByteOrderMark(adapter);
    while (true) {
        // White space of any length: a run longer than one read must not be
        // taken for a header line.
        qint64 blankLength = 0;
        do {
            blankLength = adapter->readUntil(line, kMaxReadBytes, nonWhitespace(), TerminatorMode::Exclude);
            lineNumber += countLineFeeds(line, blankLength);
        } while (blankLength == kMaxReadBytes);
        const qint64 headerPosition = adapter->position();
        if (!readHeaderLine(adapter, line, lineNumber, header, os) || header.isEmpty()) {
            return;
        }
        // Chromosomes are found by name: a name decoded with replacement
        // characters would match names it is not.
        const QByteArrayView name = recordNameBytes(header.constData(), header.size());
        if (!name.isValidUtf8()) {
            IOAdapterUtils::setLineError(adapter, lineNumber, nameNotUtf8(), os);
            return;
        }
        if (!undecodableHeaderSeen && !QByteArrayView(header).isValidUtf8()) {
            undecodableHeaderSeen = true;
            os.addWarning(headerNotUtf8(adapter, lineNumber));
        }
        callback->onFastaData(headerPosition, false, header.constData(), static_cast<int>(header.size()), os);
        RECOVERY_CHECK(!os.hasError(), os.getError(), );
        const qint64 headerLineNumber = lineNumber;
        lineNumber += countLineFeeds(header.constData(), header.size());
        const qint64 bases = readSequence(adapter, callback, settings.chunkSize, line, lineNumber, os);
        if (os.isCanceledOrFailed()) {
            return;
        }
        if (bases == 0) {
            IOAdapterUtils::setLineError(adapter, headerLineNumber, emptyRecord(name), os);
            return;
        }
        if (adapter->atEnd()) {
            return;
        }
    }
}

QString fastaRecordName(const char* header, int length) {
    const QByteArrayView name = recordNameBytes(header, length);
    return QString::fromUtf8(name.data(), name.size());
}

} // namespace Gix
