/*
 * Feeds FASTA text, plain and gzip-compressed, to parseFasta and compares what reaches the
 * callback with what the text holds. The usual path is writeFile, then parse, which opens an
 * adapter for the path and runs the parser with a RecordingCallback; the test then looks at the
 * returned error text and the recorded headers, bases and chunk sizes. Errors travel in a
 * GixOpStatus shared by parser and callback, so the callback can stop a parse as well. Expected
 * messages hold %1 for the path, which is known once the file is written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixFormat/fasta/fastafileadapter.h"
#include "GixFormat/fasta/fastaparsercallback.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// A record as the callback saw it. Joining the chunks into `sequence` loses where they were cut,
// so their lengths are kept beside it.
struct Record {
    QByteArray header;
    QByteArray sequence;
    QList<int> chunkSizes;
};

// Rebuilds records from the stream of calls: a header opens a new record, and bases go to the
// record opened last.
class RecordingCallback : public FastaParserCallback {
public:
    void onFastaData(qint64, bool isSequence, const char* data, int length, GixOpStatus& os) override {
        if (!isSequence) {
            // The QByteArray constructor copies the bytes, so the record stays valid whatever
            // happens to the parser's buffer after this call.
            records.append(Record{QByteArray(data, length), QByteArray(), {}});
            // Compared after the append, so headers count from 1: with failOnHeader = 1 the first
            // header fails. The default 0 matches no size here.
            if (failOnHeader == records.size()) {
                os.setError(QStringLiteral("storage failed"));
            }
            return;
        }
        // last() needs a record in the list, so this relies on the parser giving a header before
        // it gives bases.
        records.last().sequence.append(data, length);
        records.last().chunkSizes.append(length);
    }

    QList<Record> records;
    int failOnHeader = 0;
};

class ParseFastaTest : public ::testing::Test {
protected:
    // A test that reuses a name replaces the earlier file, so it has to parse one file before it
    // writes the next under the same name.
    QString writeFile(const QByteArray& content, const QString& name = QStringLiteral("in.fa")) {
        const QString path = writeThroughAdapter(dir.filePath(name), content);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // `content` as gzip members of a few bytes each, one after another, as a
    // block-compressed (bgzip) file is made, but with boundaries inside lines.
    QString writeMembers(const QByteArray& content, const QString& name) {
        // A small size that does not follow the lines: ">a\nACGT\n!@XJOU\n" becomes the members
        // ">a\nACGT", "\n!@XJOU" and "\n", so a line break and the line it ends fall into
        // different members.
        constexpr int kMemberBytes = 7;
        QByteArray file;
        for (int at = 0; at < content.size(); at += kMemberBytes) {
            // member.gz is written anew in each pass, so its compressed bytes are read back at
            // once. Gzip allows members to be joined end to end, and they unpack to the joined
            // content.
            file += fileBytes(writeFile(content.mid(at, kMemberBytes), QStringLiteral("member.gz")));
        }
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        return path;
    }

    // Returns the error text, which is empty after a successful parse. The status is local, so
    // warnings are lost here; a test that needs them calls parseFasta itself.
    QString parse(const QString& path, RecordingCallback& callback, int chunkSize = 1048576) {
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
        EXPECT_NE(nullptr, adapter) << os.getError().toStdString();
        FastaParserSettings settings;
        settings.chunkSize = chunkSize;
        parseFasta(adapter.get(), &callback, settings, os);
        return os.getError();
    }

    QTemporaryDir dir;
    ScopedIOAdapterRegistry registry;
};

TEST_F(ParseFastaTest, CrLfFileGivesTheSameSequencesAsLf) {
    RecordingCallback lf;
    RecordingCallback crlf;
    EXPECT_EQ(QString(), parse(testDataPath(QStringLiteral("fasta/two_records.fa")), lf));
    EXPECT_EQ(QString(), parse(testDataPath(QStringLiteral("fasta/two_records_crlf.fa")), crlf));
    // ASSERT rather than EXPECT, because at(1) on a shorter list would abort the whole test
    // program.
    ASSERT_EQ(2, lf.records.size());
    ASSERT_EQ(2, crlf.records.size());
    // Headers keep the '>' and every line-break byte of the blank lines after them.
    EXPECT_EQ(QByteArray(">chr1 first chromosome\n\n"), lf.records.at(0).header);
    EXPECT_EQ(QByteArray(">chr1 first chromosome\r\n\r\n"), crlf.records.at(0).header);
    EXPECT_EQ(QByteArray("ACGTacgtNNNN"), lf.records.at(0).sequence);
    EXPECT_EQ(QByteArray(">chr2\n"), lf.records.at(1).header);
    EXPECT_EQ(QByteArray("TTTTGG"), lf.records.at(1).sequence);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(lf.records.at(i).sequence, crlf.records.at(i).sequence);
    }
}

TEST_F(ParseFastaTest, LongRecordArrivesInFullChunksAndARest) {
    QByteArray content(">chrBig\n");
    QByteArray bases;
    const char alphabet[] = "ACGT";
    for (int i = 0; i < 2500000; i++) {
        // Adding i / 3 breaks the plain cycle of four letters: i = 0 to 5 gives the indexes 0, 3,
        // 2, 2, 1, 0, that is ATGGCA.
        bases.append(alphabet[(i * 7 + i / 3) % 4]);
    }
    for (int i = 0; i < bases.size(); i += 60) {
        // mid() stops at the end of the data, so the last line holds the 40 bases left over after
        // 41,666 full lines.
        content += bases.mid(i, 60) + '\n';
    }
    for (const QString& name : {QStringLiteral("big.fa"), QStringLiteral("big.fa.gz")}) {
        RecordingCallback callback;
        EXPECT_EQ(QString(), parse(writeFile(content, name), callback));
        ASSERT_EQ(1, callback.records.size());
        // Chunks count bases without line breaks: two of 1,048,576 make 2,097,152, and 2,500,000
        // less that leaves 402,848.
        EXPECT_EQ((QList<int>{1048576, 1048576, 402848}), callback.records.first().chunkSizes) << name.toStdString();
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print millions of bases on a mismatch.
        EXPECT_TRUE(callback.records.first().sequence == bases) << name.toStdString();
    }
}

TEST_F(ParseFastaTest, EdgesOfTheRecordStructure) {
    // `headers` and `sequences` are what the callback must have received, also when the parse ends
    // in an error: they show how far it got.
    struct Case {
        QByteArray content;
        QList<QByteArray> headers;
        QList<QByteArray> sequences;
        // %1 is the file.
        QString error;
    };
    // The case with a zero byte gives its length, 10, because a plain literal would end at that
    // byte. Its second header line fails before it is handed on, so ">a\n" is the one header
    // expected. Where white space comes first, line numbers still count from the start of the
    // file, and the 5,000 and 9,000 byte runs make the parser skip white space over several reads.
    const std::vector<Case> cases = {
        {" \n\t\r\n  ", {}, {}, QString()},
        {QByteArray(), {}, {}, QString()},
        // A header may follow white space on its line, never bases.
        {">a\nAC\n  \t>b\nGG", {">a\n", ">b\n"}, {"AC", "GG"}, QString()},
        // A record without bases would be a chromosome of length 0.
        {">only header", {">only header"}, {""}, QStringLiteral("%1, line 1: Record only has no sequence")},
        {">\n>b\nAC\n", {">\n"}, {""}, QStringLiteral("%1, line 1: A record without a name has no sequence")},
        {">a\nAC\n\n>" + QByteArray(5000, 'h') + "\nGG", {">a\n", ">" + QByteArray(5000, 'h') + "\n"}, {"AC", "GG"},
         QString()},
        // Only the bytes at the very start are a byte order mark.
        {"\xef\xbb\xbf\n\n>a\nAC\n", {">a\n"}, {"AC"}, QString()},
        {"\xef\xbb\xbf", {}, {}, QString()},
        {"\xef\xbb>a\nAC\n", {}, {}, QStringLiteral("%1, line 1: Expected a FASTA header line starting with '>'")},
        {">a\nAC\n\xef\xbb\xbf>b\nGG\n", {">a\n"}, {""},
         QStringLiteral("%1, line 3: Binary data where text is expected")},
        // A header is UTF-8 text; sequence data is ASCII.
        {">d\xc3\xa9\nAC\n", {">d\xc3\xa9\n"}, {"AC"}, QString()},
        {">a\nAC\r\nG\x01T\n", {">a\n"}, {""}, QStringLiteral("%1, line 3: Binary data where text is expected")},
        {">a\nA\xc3\xa9\n", {">a\n"}, {""}, QStringLiteral("%1, line 2: Binary data where text is expected")},
        {QByteArray(">a\nAC\n>b\0\n", 10), {">a\n"}, {"AC"}, QStringLiteral("%1, line 3: Binary data where text is expected")},
        // White space longer than one read before a header.
        {QByteArray(5000, '\n') + ">a\nAC\n", {">a\n"}, {"AC"}, QString()},
        {QByteArray(9000, ' ') + ">a\nAC\n", {">a\n"}, {"AC"}, QString()},
        {QByteArray(5000, '\n'), {}, {}, QString()},
    };
    for (const Case& c : cases) {
        RecordingCallback callback;
        const QString path = writeFile(c.content);
        // Cases without an error skip arg(), which prints a warning when there is no place marker
        // to fill.
        const QString error = c.error.isEmpty() ? QString() : c.error.arg(path);
        // left(40) names the case in a failure message without printing thousands of bytes of it.
        EXPECT_EQ(error, parse(path, callback)) << c.content.left(40).toStdString();
        QList<QByteArray> headers;
        QList<QByteArray> sequences;
        for (const Record& record : callback.records) {
            headers.append(record.header);
            sequences.append(record.sequence);
        }
        EXPECT_EQ(c.headers, headers) << c.content.left(40).toStdString();
        EXPECT_EQ(c.sequences, sequences) << c.content.left(40).toStdString();
    }
}

// Each fixture read plain and compressed: the byte order mark is pushed back
// through the gzip adapter's history, and a long header line spans reads.
TEST_F(ParseFastaTest, HeaderLinesOfAnyLengthAndRecordsWithoutBases) {
    // split() drops the line break, so the expected header below adds it again.
    const QByteArray longHeader = fileBytes(testDataPath(QStringLiteral("fasta/long_header.fa"))).split('\n').first();
    // Guards the fixture itself: were the line shortened to fit into one read, the test would pass
    // without testing a header that spans reads.
    ASSERT_EQ(6000, longHeader.size());
    struct Case {
        const char* fixture;
        QList<QByteArray> headers;
        QList<QByteArray> sequences;
        // %1 is the file.
        QString error;
    };
    const std::vector<Case> cases = {
        {"long_header.fa", {longHeader + "\n", ">chr2\n"}, {"ACGTACGTAACCGG", "TTGA"}, QString()},
        {"byte_order_mark.fa", {">chr1 with a byte order mark\n"}, {"ACGTACGT"}, QString()},
        {"last_header_without_newline.fa", {">chr1 first\n", ">chr2 second"}, {"ACGTACGT", ""},
         QStringLiteral("%1, line 3: Record chr2 has no sequence")},
        {"empty_record_middle.fa", {">chr1\n", ">chr2 nothing here\n\n"}, {"ACGT", ""},
         QStringLiteral("%1, line 3: Record chr2 has no sequence")},
        {"empty_record_end.fa", {">chr1\n", ">chr2\n"}, {"ACGT", ""},
         QStringLiteral("%1, line 3: Record chr2 has no sequence")},
    };
    for (const Case& c : cases) {
        const QString fixture = testDataPath(QStringLiteral("fasta/") + QLatin1String(c.fixture));
        // The second path is a gzip copy of the same bytes, so both passes must give identical
        // records and differ in the path within the error alone.
        for (const QString& path : {fixture, writeFile(fileBytes(fixture), QLatin1String(c.fixture) + ".gz")}) {
            SCOPED_TRACE(path.toStdString());
            RecordingCallback callback;
            EXPECT_EQ(c.error.isEmpty() ? QString() : c.error.arg(path), parse(path, callback));
            QList<QByteArray> headers;
            QList<QByteArray> sequences;
            for (const Record& record : callback.records) {
                headers.append(record.header);
                sequences.append(record.sequence);
            }
            EXPECT_EQ(c.headers, headers);
            EXPECT_EQ(c.sequences, sequences);
        }
    }
}

// A name decoded with replacement characters would match names it is not;
// the rest of a header line is only stored.
TEST_F(ParseFastaTest, RecordNamesAreUtf8AndOtherHeaderTextIsWarnedAbout) {
    RecordingCallback callback;
    EXPECT_EQ(QString(), parse(testDataPath(QStringLiteral("fasta/utf8_names.fa")), callback));
    QStringList names;
    for (const Record& record : callback.records) {
        // fastaRecordName takes the raw header, with its '>' and line break, and gives the first
        // word after the '>'.
        names.append(fastaRecordName(record.header.constData(), static_cast<int>(record.header.size())));
    }
    EXPECT_EQ((QStringList{QStringLiteral("chr\u00fc"), QStringLiteral("chr\u00f6")}), names);

    // Latin-1, as an older file may be written.
    const QString latinName = writeFile(">chr1\nAC\n>chr\xfc\nGG\n");
    EXPECT_EQ(QStringLiteral("%1, line 3: The record's name is not UTF-8 text").arg(latinName), parse(latinName, callback));

    const QString latinDescriptions = writeFile(">chr1 caf\xe9\nAC\n>chr2 na\xefve\nGG\n", QStringLiteral("desc.fa"));
    // Opens the adapter here instead of calling parse(), which would drop the warnings with its
    // own status.
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(latinDescriptions), os));
    ASSERT_NE(nullptr, adapter);
    RecordingCallback described;
    parseFasta(adapter.get(), &described, FastaParserSettings(), os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(2, described.records.size());
    EXPECT_EQ(QStringList{QStringLiteral("%1, line 1: The header line is not UTF-8 text; it is stored with its "
                                         "undecodable bytes replaced")
                              .arg(latinDescriptions)},
              os.getWarnings());
}

// A "header" of this size is something else; it fails before the memory
// for all of it is taken.
TEST_F(ParseFastaTest, HeaderLineOverTheLimitIsRefused) {
    // The '>' and kMaxFastaHeaderBytes letters make a line exactly one byte over the limit, not
    // counting its line break. One repeated letter compresses to very little, so the file stays
    // small.
    const QString path = writeFile(">" + QByteArray(kMaxFastaHeaderBytes, 'h') + "\nAC\n", QStringLiteral("huge.fa.gz"));
    RecordingCallback callback;
    EXPECT_EQ(QStringLiteral("%1, line 1: Header line is longer than %2 bytes").arg(path).arg(kMaxFastaHeaderBytes),
              parse(path, callback));
    // The header must be refused before the callback sees a part of it.
    EXPECT_TRUE(callback.records.isEmpty());
}

// Taken for a header or for bases, such bytes would shift every position
// after them; each is an error naming the file, the line and the byte,
// whether the file is plain or compressed.
TEST_F(ParseFastaTest, WhatIsNeitherAHeaderNorABaseIsAnErrorNamingTheLine) {
    struct Case {
        QByteArray content;
        // %1 is the file.
        QString error;
    };
    // A CR LF pair counts as one line break: in the case with "GT.A" the lines are >b on 3, AC on
    // 4 and GT.A on 5. Where a line holds several wrong characters, as in "!@XJOU", the error
    // names the first.
    const std::vector<Case> cases = {
        {"ACGT\n>a\nTT\n", QStringLiteral("%1, line 1: Expected a FASTA header line starting with '>'")},
        {"\n\n  ACGT\n", QStringLiteral("%1, line 3: Expected a FASTA header line starting with '>'")},
        {"chr1\t100\tA\tG\n", QStringLiteral("%1, line 1: Expected a FASTA header line starting with '>'")},
        {">a\n     1 ACGTACGTAC\n",
         QStringLiteral("%1, line 2: Invalid character '1' in sequence data (expected letters, '*' or '-')")},
        {">a\nACGT\n!@XJOU\n",
         QStringLiteral("%1, line 3: Invalid character '!' in sequence data (expected letters, '*' or '-')")},
        {">a\nAC\n>b\r\nAC\r\nGT.A\r\n",
         QStringLiteral("%1, line 5: Invalid character '.' in sequence data (expected letters, '*' or '-')")},
        {">a\nAC>b\nGG\n", QStringLiteral("%1, line 2: '>' within a sequence line: a header line starts with it")},
        // Past chunks handed on already, and past a read's 4,095 bytes.
        {">a\n" + QByteArray(6000, 'A') + "\nCC\nG=G\n",
         QStringLiteral("%1, line 4: Invalid character '=' in sequence data (expected letters, '*' or '-')")},
    };
    for (const Case& c : cases) {
        // The third form has its gzip members cut inside lines, so the line count must also hold
        // from one member to the next.
        const QStringList paths = {writeFile(c.content, QStringLiteral("bad.fa")),
                                   writeFile(c.content, QStringLiteral("bad.fa.gz")),
                                   writeMembers(c.content, QStringLiteral("bad.members.fa.gz"))};
        for (const QString& path : paths) {
            RecordingCallback callback;
            EXPECT_EQ(c.error.arg(path), parse(path, callback, 1000)) << c.content.left(40).toStdString();
        }
    }
}

TEST_F(ParseFastaTest, BasesAreLettersStopsAndGapsWithLayoutDropped) {
    RecordingCallback callback;
    // White space is dropped inside lines as well as at their ends, while '*', '-' and the case of
    // letters are kept: the tab, the two spaces and the line breaks of the first record vanish and
    // 13 bytes remain.
    const QString path = writeFile(">p protein\nMKV*\r\n\tAC-GT  acgt\r\n>q\n  NNxX\n");
    EXPECT_EQ(QString(), parse(path, callback));
    ASSERT_EQ(2, callback.records.size());
    EXPECT_EQ(QByteArray("MKV*AC-GTacgt"), callback.records.at(0).sequence);
    EXPECT_EQ(QByteArray("NNxX"), callback.records.at(1).sequence);
}

TEST_F(ParseFastaTest, CallbackErrorStopsTheParse) {
    RecordingCallback callback;
    callback.failOnHeader = 1;
    // Made before the parse so that it is there when the error is logged. Exactly one recorded
    // entry may carry the error text.
    LogRecorder recorder;
    EXPECT_EQ(QStringLiteral("storage failed"), parse(testDataPath(QStringLiteral("fasta/two_records.fa")), callback));
    ASSERT_EQ(1, callback.records.size());
    // The header was recorded before the error was set; no bases may follow it.
    EXPECT_TRUE(callback.records.first().sequence.isEmpty());
    EXPECT_EQ(1, recorder.recoveryChecks().filter(QStringLiteral("storage failed")).size());
}

TEST_F(ParseFastaTest, TruncatedGzipFileIsAnError) {
    QByteArray content;
    for (int record = 0; record < 50; record++) {
        // Fifty records of 20,000 equal letters, the letter changing from record to record: a
        // million bases that compress well, spread so that a cut leaves some records out.
        content += ">r" + QByteArray::number(record) + "\n" + QByteArray(20000, "ACGT"[record % 4]) + "\n";
    }
    const QString path = writeFile(content, QStringLiteral("cut.fa.gz"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting off the last third removes the gzip trailer and part of the compressed data before
    // it, so the stream ends in the middle.
    file.resize(file.size() * 2 / 3);
    file.close();

    RecordingCallback callback;
    const QString error = parse(path, callback);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unexpected end of compressed data in "))) << error.toStdString();
    // Records before the cut may have reached the callback already, so their number is not fixed;
    // those after it cannot have.
    EXPECT_LT(callback.records.size(), 50);
}

} // namespace
} // namespace Gix
