/*
 * Runs the BED reader over stored and generated input and compares the outcome as text. Each test
 * takes a path, from the test data or from bytes written through the fixture, and hands it to
 * readBed, which returns the error, the warnings and one string per transcript. Expected positions
 * are one-based with the end included, so BED's 0..10 appears as 1..10. A transcript's string ends
 * in its line number, so comparing whole strings also checks how lines are counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MorvFormat/bedannotationreader.h"
#include "annotationtestsupport.h"
#include "support/damagedgzip.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Binds the shared helper to the BED reader, so that a test supplies nothing but a path. A
// successful read is told by an empty error, not by the presence of transcripts.
TranscriptReadResult readBed(const QString& path) {
    return readTranscriptsWith(&BedAnnotationReader::readTranscripts, path);
}

// GoogleTest builds a new fixture object for each test, so the members carry no state from one
// test to the next. The registry is declared first and therefore exists before the files member
// and outlives it.
class BedAnnotationReaderTest : public ::testing::Test {
protected:
    ScopedIOAdapterRegistry registry;
    AnnotationFiles files;
};

TEST_F(BedAnnotationReaderTest, ReadsEachLineAsOneTranscriptInOneBasedCoordinates) {
    const QStringList expected = {
        QStringLiteral("chr17 - NM_000546.6 gene= id= type= 7661779..7687538 cds=7661942..7676594 "
                       "exons=7661779..7662014,7673701..7673837,7676521..7676622,7687377..7687538 line=4"),
        // thickStart == thickEnd: non-coding; its blocks come out of order.
        QStringLiteral(
            "chr17 + NR_WRAP53 gene= id= type= 7686071..7689120 cds=- exons=7686071..7686200,7689000..7689120 "
            "line=5"),
        QStringLiteral(
            "chr17 - ORF1 gene= id= type= 7700001..7700300 cds=7700001..7700300 exons=7700001..7700300 line=6"),
        QStringLiteral("chr17 + site1 gene= id= type= 7710001..7710100 cds=- exons=7710001..7710100 line=7"),
        QStringLiteral("chrX + chrX:624344-659411 gene= id= type= 624344..659411 cds=- exons=624344..659411 line=8"),
    };
    // One expected list serves all three files, so CR LF endings and gzip compression may change
    // neither the fields nor the line numbers.
    for (const char* file : {"annotations/genes.bed", "annotations/genes_crlf.bed", "annotations/genes.bed.gz"}) {
        const TranscriptReadResult result = readBed(testDataPath(QLatin1String(file)));
        EXPECT_EQ(QString(), result.error) << file;
        EXPECT_EQ(expected, result.transcripts) << file;
    }
}

TEST_F(BedAnnotationReaderTest, ToleratesSpacesLoneCarriageReturnsAndPlaceholderNames) {
    struct Case {
        QByteArray content;
        QStringList expected;
    };
    // These cases also fix the defaults: without a strand column the strand is "+", and a name
    // that is absent or "." becomes the region, so "chr2 1 2" gives chr2:2-2. In the third case
    // each lone CR ends a line and the last line has no ending at all.
    const std::vector<Case> cases = {
        {"  chr1   0  10   a  0  -\n", {QStringLiteral("chr1 - a gene= id= type= 1..10 cds=- exons=1..10 line=1")}},
        {"chr1\t0\t10\t. \t0\t+ \n",
         {QStringLiteral("chr1 + chr1:1-10 gene= id= type= 1..10 cds=- exons=1..10 line=1")}},
        {"chr1\t0\t10\ra\t5\t9\rchr2 1 2",
         {QStringLiteral("chr1 + chr1:1-10 gene= id= type= 1..10 cds=- exons=1..10 line=1"),
          QStringLiteral("a + a:6-9 gene= id= type= 6..9 cds=- exons=6..9 line=2"),
          QStringLiteral("chr2 + chr2:2-2 gene= id= type= 2..2 cds=- exons=2..2 line=3")}},
        // A seventh column alone is no coding region; thickEnd before thickStart neither.
        {"chr1\t0\t10\tn\t0\t+\t2\nchr1\t0\t10\tm\t0\t+\t8\t2\n",
         {QStringLiteral("chr1 + n gene= id= type= 1..10 cds=- exons=1..10 line=1"),
          QStringLiteral("chr1 + m gene= id= type= 1..10 cds=- exons=1..10 line=2")}},
    };
    for (const Case& c : cases) {
        const TranscriptReadResult result = readBed(files.write(c.content, ".bed"));
        EXPECT_EQ(QString(), result.error) << c.content.toStdString();
        EXPECT_EQ(c.expected, result.transcripts) << c.content.toStdString();
    }
}

TEST_F(BedAnnotationReaderTest, CrLfSplitAcrossReadBlocksEndsOneLine) {
    // The first line's CR is the last byte of the reader's first block.
    constexpr int kBlockSize = 1024 * 1024;
    QByteArray first = "chr1\t0\t10\t";
    // The prefix has 10 bytes, so 1048565 letters bring the line to 1048575 bytes. The CR is then
    // byte 1048576, and its LF opens the next block.
    first += QByteArray(kBlockSize - 1 - first.size(), 'n');
    const TranscriptReadResult result = readBed(files.write(first + "\r\nchr1\t20\t30\tb\r\n", ".bed"));
    EXPECT_EQ(QString(), result.error);
    ASSERT_EQ(2, result.transcripts.size());
    EXPECT_TRUE(result.transcripts.at(0).endsWith(QLatin1String("line=1")));
    EXPECT_EQ(QStringLiteral("chr1 + b gene= id= type= 21..30 cds=- exons=21..30 line=2"), result.transcripts.at(1));
}

// Counted twice, a block would shift the exon and intron numbers after it.
TEST_F(BedAnnotationReaderTest, MergesOverlappingBlocksAndWarnsOnce) {
    // NM_1 lists its first block twice, and its last listed block ends at 100 of 500, which is
    // accepted because block order is free. In NM_2 the blocks cover 2001..2200, 2150..2300 and
    // 2250..2260; the third lies inside the second, so the merged exon must keep the furthest end,
    // 2300, not the latest one.
    const QByteArray content = "chr1\t1000\t1500\tNM_1\t0\t+\t1000\t1000\t0\t3\t100,100,100,\t0,400,0,\n"
                               "chr1\t2000\t2600\tNM_2\t0\t-\t2100\t2550\t0\t4\t200,151,11,100,\t0,149,249,500,\n"
                               "chr1\t3000\t3100\tNM_3\t0\t+\t3000\t3000\t0\t2\t50,50,\t0,50,\n";
    const QString path = files.write(content, ".bed");
    const TranscriptReadResult result = readBed(path);
    EXPECT_EQ(QString(), result.error);
    EXPECT_EQ((QStringList{QStringLiteral("chr1 + NM_1 gene= id= type= 1001..1500 cds=- exons=1001..1100,1401..1500 "
                                          "line=1"),
                           QStringLiteral("chr1 - NM_2 gene= id= type= 2001..2600 cds=2101..2550 "
                                          "exons=2001..2300,2501..2600 line=2"),
                           // Blocks that touch are two exons, as bedtools bed12tobed6 gives them.
                           QStringLiteral("chr1 + NM_3 gene= id= type= 3001..3100 cds=- exons=3001..3050,3051..3100 "
                                          "line=3")}),
              result.transcripts);
    // NM_1 and NM_2 share one warning, which counts transcripts, not blocks, and names the first
    // line. NM_3 is not counted, since its blocks merely touch.
    EXPECT_EQ(QStringList{QStringLiteral("2 transcripts of %1 have blocks that overlap, which were merged (first: line 1)")
                              .arg(AnnotationFiles::urlText(path))},
              result.warnings);
}

TEST_F(BedAnnotationReaderTest, RefusesBadInputNamingFileAndLine) {
    struct Case {
        QByteArray content;
        // After "<file>, line ", or the whole message with %1 for the file.
        QString message;
    };
    const QByteArray good = "chr1\t0\t100\tok\n";
    // The array holds a NUL inside the name, so its length has to be passed along. Built from the
    // bare pointer, the QByteArray would stop at that NUL; the size less one drops just the
    // terminator.
    static const char nulLine[] = "chr1\t0\t100\tn\0\n";
    // Block ends are counted from chromStart: start 10 with size 91 reaches 101 and passes
    // chromEnd 100, while size 80 stops at 90 and falls short. The comma that closes a block list
    // adds no entry, so "10,90," counts as two.
    const std::vector<Case> cases = {
        {good + "chr1\t100\n", QStringLiteral("2: Expected 3 to 12 columns, found 2")},
        {"chr1\t0\t100\tn\t0\t+\t0\t100\t0\t1\n", QStringLiteral("1: Expected 12 columns for blocks, found 10")},
        {"chr1\t0\t100\tn\t0\t+\t0\t100\t0\t1\t100\n", QStringLiteral("1: Expected 12 columns for blocks, found 11")},
        {"chr1\tx\t100\n",
         QStringLiteral("1: Invalid coordinate: x (a whole number from 0 to 2147483647 is expected)")},
        {"chr1\t0\t4294967296\n",
         QStringLiteral("1: Invalid coordinate: 4294967296 (a whole number from 0 to 2147483647 is expected)")},
        {"chr1\t100\t100\n", QStringLiteral("1: chromEnd 100 is not after chromStart 100")},
        {"chr1\t100\t50\n", QStringLiteral("1: chromEnd 50 is not after chromStart 100")},
        {"chr1\t0\t100\tn\t0\t+\t-1\t50\n",
         QStringLiteral("1: Invalid coordinate: -1 (a whole number from 0 to 2147483647 is expected)")},
        {"chr1\t10\t100\tn\t0\t+\t5\t50\n",
         QStringLiteral("1: thickStart..thickEnd 5..50 is not within chromStart..chromEnd 10..100")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t0\t\t\n", QStringLiteral("1: Invalid blockCount: 0")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t3\t10,90,\t0,10,\n",
         QStringLiteral("1: blockSizes has 2 entries, blockCount is 3")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t2\t10,90,\t0,\n",
         QStringLiteral("1: blockStarts has 1 entries, blockCount is 2")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t2\t10,0,\t0,10,\n", QStringLiteral("1: Invalid block size: 0")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t2\t10,90,\t0,a,\n", QStringLiteral("1: Invalid block start: a")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t2\t10,91,\t0,10,\n", QStringLiteral("1: Block 2 ends after chromEnd")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t2\t10,90,\t5,10,\n",
         QStringLiteral("1: The first block does not start at chromStart")},
        {"chr1\t0\t100\tn\t0\t+\t0\t0\t0\t2\t10,80,\t0,10,\n",
         QStringLiteral("1: The last block does not end at chromEnd")},
        {good + QByteArray(nulLine, sizeof(nulLine) - 1), QStringLiteral("2: Binary data where text is expected")},
        {"track name=x\nbrowser hide all\n# nothing\n\n", QStringLiteral("No transcripts found in %1")},
    };
    for (const Case& c : cases) {
        const QString path = files.write(c.content, ".bed");
        const QString file = AnnotationFiles::urlText(path);
        // A message containing %1 is complete and only takes the file; the others get the file and
        // "line" put before their number.
        const QString expected = c.message.contains(QLatin1String("%1")) ? c.message.arg(file)
                                                                         : file + QStringLiteral(", line ") + c.message;
        EXPECT_EQ(expected, readBed(path).error) << c.content.toStdString();
    }
}

TEST_F(BedAnnotationReaderTest, DamagedGzipIsReportedAsTheReadError) {
    QByteArray content;
    for (int i = 0; i < 40000; i++) {
        // Multiplying by 7919 modulo 10007 scatters the names, and none recurs within 10007 lines.
        // The largest product, 39999 * 7919, still fits an int.
        content += "chr1\t" + QByteArray::number(i * 10) + '\t' + QByteArray::number(i * 10 + 5) + "\tt" +
                   QByteArray::number(i * 7919 % 10007) + "\t0\t+\n";
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        const QString path = files.write(content, ".bed.gz");
        // Without real damage the file would read normally and the checks below would mean
        // nothing, so the test stops here.
        ASSERT_TRUE(damageGzipFile(path, damage));
        const TranscriptReadResult result = readBed(path);
        EXPECT_TRUE(result.error.startsWith(gzipDamageErrorStart(damage))) << result.error.toStdString();
        // Transcripts read ahead of the damage may be returned beside the error, so the count is
        // only required to fall short of the full 40000.
        EXPECT_LT(result.transcripts.size(), 40000);
    }
}

} // namespace
} // namespace Gix
