// parseFasta over a plain file. The input is the file; its last byte also
// picks the chunk size (1 to 64 bytes, or the import's 1 MiB from 0xC0 on),
// so that small inputs fill chunks. What the parser hands on is compared with
// the records of the file as the format defines them: after a UTF-8 byte
// order mark at the start and any white space, a header line, which starts
// with '>' (else "Expected a FASTA header line ...") and ends at its line
// break or at the end of the file, whose first word (the record's name) is
// UTF-8 text, then the sequence without its white space up to the next '>'
// that has only white space before it on its line. A record without bases is
// an error naming it. Sequence bytes are letters, '*' and '-': another
// printable byte is an invalid character, a '>' after bases on its line is
// one too; control bytes, and non-ASCII bytes in sequence data, are binary
// data. Every error names the line where it is; the first header line that
// is not UTF-8 text beyond its name is a warning naming its line. (The
// inputs are far too small to reach the header line's limit.)

#include <QByteArrayView>
#include <QList>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/terminatorsets.h"
#include "GixFormat/fasta/fastafileadapter.h"
#include "GixFormat/fasta/fastaimporttask.h"
#include "GixFormat/fasta/fastaparsercallback.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

constexpr QByteArrayView kByteOrderMark("\xef\xbb\xbf");
const QString kNameNotUtf8 = QStringLiteral("The record's name is not UTF-8 text");
const QString kHeaderNotUtf8 =
    QStringLiteral("The header line is not UTF-8 text; it is stored with its undecodable bytes replaced");
const QString kBinaryData = QStringLiteral("Binary data where text is expected");
const QString kNotAHeader = QStringLiteral("Expected a FASTA header line starting with '>'");
const QString kHeaderStartInLine = QStringLiteral("'>' within a sequence line: a header line starts with it");

QString invalidCharacter(char c) {
    return QStringLiteral("Invalid character '%1' in sequence data (expected letters, '*' or '-')").arg(QLatin1Char(c));
}

struct Record {
    qint64 headerPosition = 0;
    QByteArray header;
    QByteArray sequence;
    QList<int> chunkSizes;
};

struct Expected {
    QList<Record> records;
    // Empty when the whole file reads; otherwise the error's last part, and
    // the line it names.
    QString error;
    int errorLine = 0;
    // The last record was cut short by an error in its sequence data, of
    // which only full chunks arrive.
    bool lastRecordCut = false;
    // The line of the first header line that is not UTF-8 text; 0 for none.
    int warningLine = 0;
};

bool isWhitespace(char c) {
    return TerminatorSets::whitespace().test(static_cast<unsigned char>(c));
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Text files hold no control codes but white space; sequence data is ASCII.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < ' ' && !isWhitespace(c)) || byte == 0x7f;
}

bool isBinarySequenceByte(char c) {
    return isControl(c) || static_cast<unsigned char>(c) >= 0x80;
}

bool isBase(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-';
}

int lineAt(const QByteArray& file, int at) {
    return 1 + static_cast<int>(file.left(at).count('\n'));
}

Expected failure(Expected expected, const QByteArray& file, int at, const QString& error) {
    expected.error = error;
    expected.errorLine = lineAt(file, at);
    return expected;
}

// The first word of a header line, without the '>'.
QByteArrayView nameOf(QByteArrayView header) {
    qsizetype start = 1;
    while (start < header.size() && isWhitespace(header.at(start))) {
        start++;
    }
    qsizetype end = start;
    while (end < header.size() && !isWhitespace(header.at(end))) {
        end++;
    }
    return header.sliced(start, end - start);
}

QString emptyRecord(QByteArrayView name) {
    return name.isEmpty() ? QStringLiteral("A record without a name has no sequence")
                          : QStringLiteral("Record %1 has no sequence").arg(QString::fromUtf8(name));
}

Expected recordsOf(const QByteArray& file) {
    Expected expected;
    int at = file.startsWith(kByteOrderMark) ? static_cast<int>(kByteOrderMark.size()) : 0;
    while (true) {
        while (at < file.size() && isWhitespace(file.at(at))) {
            at++;
        }
        if (at == file.size()) {
            return expected;
        }
        int lineEnd = at;
        while (lineEnd < file.size() && !isLineBreak(file.at(lineEnd))) {
            lineEnd++;
        }
        if (file.at(at) != '>') {
            return failure(expected, file, at, kNotAHeader);
        }
        Record record;
        record.headerPosition = at;
        record.header = file.mid(at, lineEnd - at);
        for (char c : std::as_const(record.header)) {
            if (isControl(c)) {
                return failure(expected, file, at, kBinaryData);
            }
        }
        const QByteArrayView name = nameOf(record.header);
        if (!name.isValidUtf8()) {
            return failure(expected, file, at, kNameNotUtf8);
        }
        if (expected.warningLine == 0 && !QByteArrayView(record.header).isValidUtf8()) {
            expected.warningLine = lineAt(file, at);
        }
        // Only white space since the last line break.
        bool atLineStart = true;
        int next = lineEnd;
        for (; next < file.size(); next++) {
            const char c = file.at(next);
            QString error;
            if (c == '>') {
                if (atLineStart) {
                    break;
                }
                error = kHeaderStartInLine;
            } else if (isBinarySequenceByte(c)) {
                error = kBinaryData;
            } else if (isLineBreak(c)) {
                atLineStart = true;
            } else if (isBase(c)) {
                record.sequence.append(c);
                atLineStart = false;
            } else if (!isWhitespace(c)) {
                error = invalidCharacter(c);
            }
            if (!error.isEmpty()) {
                expected.records.append(record);
                expected.lastRecordCut = true;
                return failure(expected, file, next, error);
            }
        }
        expected.records.append(record);
        if (record.sequence.isEmpty()) {
            return failure(expected, file, at, emptyRecord(name));
        }
        at = next;
    }
}

class RecordingCallback : public FastaParserCallback {
public:
    void onFastaData(qint64 position, bool isSequence, const char* data, int length, GixOpStatus&) override {
        FUZZ_CHECK(length > 0, QStringLiteral("empty %1").arg(isSequence ? "chunk" : "header"));
        if (!isSequence) {
            Record record;
            record.headerPosition = position;
            record.header = QByteArray(data, length);
            records.append(record);
            return;
        }
        FUZZ_CHECK(!records.isEmpty(), QStringLiteral("sequence before any header"));
        records.last().sequence.append(data, length);
        records.last().chunkSizes.append(length);
    }

    QList<Record> records;
};

QString describe(int index, const char* what) {
    return QStringLiteral("record %1: %2").arg(index).arg(QLatin1String(what));
}

void compare(const QList<Record>& got, const Expected& expected, int chunkSize) {
    FUZZ_CHECK(got.size() == expected.records.size(),
               QStringLiteral("%1 records, expected %2").arg(got.size()).arg(expected.records.size()));
    for (int i = 0; i < got.size(); i++) {
        const Record& record = got.at(i);
        const Record& wanted = expected.records.at(i);
        // The header line comes with its line breaks.
        QByteArray line = record.header;
        while (!line.isEmpty() && isLineBreak(line.back())) {
            line.chop(1);
        }
        // A last header line may have none.
        const bool atEnd = i + 1 == got.size() && wanted.sequence.isEmpty();
        FUZZ_CHECK(line == wanted.header && (atEnd || line.size() < record.header.size()), describe(i, "header"));
        FUZZ_CHECK(record.headerPosition == wanted.headerPosition, describe(i, "header position"));
        const bool cut = expected.lastRecordCut && i + 1 == got.size();
        if (cut) {
            FUZZ_CHECK(wanted.sequence.startsWith(record.sequence), describe(i, "sequence before the error"));
        } else {
            FUZZ_CHECK(record.sequence == wanted.sequence, describe(i, "sequence"));
        }
        for (int chunk = 0; chunk < record.chunkSizes.size(); chunk++) {
            const bool last = chunk + 1 == record.chunkSizes.size() && !cut;
            FUZZ_CHECK(last ? record.chunkSizes.at(chunk) <= chunkSize : record.chunkSizes.at(chunk) == chunkSize,
                       describe(i, "chunk size"));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const QByteArray file = inputBytes(data, size);
    if (startsAsGzip(file)) {
        return 0;
    }
    FastaParserSettings settings;
    if (size > 0 && data[size - 1] < 0xC0) {
        settings.chunkSize = data[size - 1] % 64 + 1;
    } else {
        settings.chunkSize = FastaImportTask::kChunkSize;
    }
    const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("input.fa"), file);
    GixOpStatusImpl os;
    RecordingCallback callback;
    parseFasta(adapter.get(), &callback, settings, os);

    const Expected expected = recordsOf(file);
    const QString errorText = os.getError();
    if (expected.error.isEmpty()) {
        FUZZ_CHECK(errorText.isEmpty(), QStringLiteral("error \"%1\"").arg(errorText));
    } else {
        const QString wanted = QStringLiteral(", line %1: %2").arg(expected.errorLine).arg(expected.error);
        FUZZ_CHECK(errorText.endsWith(wanted),
                   QStringLiteral("error \"%1\", expected \"...%2\"").arg(errorText, wanted));
    }
    compare(callback.records, expected, settings.chunkSize);
    const QStringList warnings = os.getWarnings();
    if (expected.warningLine == 0) {
        FUZZ_CHECK(warnings.isEmpty(), QStringLiteral("warning \"%1\"").arg(warnings.join(QLatin1Char('|'))));
    } else {
        const QString wanted = QStringLiteral(", line %1: %2").arg(expected.warningLine).arg(kHeaderNotUtf8);
        FUZZ_CHECK(warnings.size() == 1 && warnings.first().endsWith(wanted),
                   QStringLiteral("warnings \"%1\", expected \"...%2\"").arg(warnings.join(QLatin1Char('|')), wanted));
    }
    return 0;
}
