/*
 * Tests the reading of GTF text into transcripts, from whole sample files down to single odd
 * lines. Input comes either from the test data or from lines that gtfLine builds and the fixture's
 * AnnotationFiles writes to disk. Each test passes the path to readGtf, which returns error,
 * transcripts and warnings together, and compares them as plain strings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MorvFormat/gtfreader.h"
#include "annotationtestsupport.h"
#include "support/damagedgzip.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TranscriptReadResult readGtf(const QString& path) {
    return readTranscriptsWith(&GtfReader::readTranscripts, path);
}

// One GTF line of a transcript's part.
QByteArray gtfLine(const char* chromosome, const char* feature, int start, int end, const char* strand,
                   const char* attributes) {
    // The first operand is a QByteArray so that each + after it joins bytes; two bare C strings
    // cannot be added. Start and end are 1-based and both count, so 11 and 20 mean ten bases.
    // Score and frame are fixed as '.', so these lines cannot test a CDS phase.
    return QByteArray(chromosome) + "\tsrc\t" + feature + '\t' + QByteArray::number(start) + '\t' +
           QByteArray::number(end) + "\t.\t" + strand + "\t.\t" + attributes + '\n';
}

class GtfReaderTest : public ::testing::Test {
protected:
    ScopedIOAdapterRegistry registry;
    AnnotationFiles files;
};

TEST_F(GtfReaderTest, CollectsEachTranscriptFromItsScatteredLinesInFirstMetOrder) {
    // Each string gives chromosome, strand, transcript id, gene name, gene id, type, whole region,
    // coding region, exons and a line number. The line numbers rise from 5 to 28, which is the
    // first-met order. The coding region is one span: g1.t1 has a gap after 7700050, yet its cds
    // is 7700001..7700400 and the gap shows only in the exons.
    const QStringList expected = {
        QStringLiteral("chr17 - ENST00000269305.9 gene=TP53 id=ENSG00000141510.18 type=protein_coding 7661779..7687538 "
                       "cds=7661939..7676594 exons=7661779..7662014,7673701..7673837,7676521..7676622,7687377..7687538 "
                       "line=5"),
        QStringLiteral("chr17 - ENST00000413465.6 gene=TP53 id=ENSG00000141510.18 type=nonsense_mediated_decay "
                       "7669609..7687490 cds=7669650..7676594 exons=7669609..7669690,7676521..7676622,7687377..7687490 "
                       "line=11"),
        // The transcript line reaches beyond the exons, the transcript spans them; no CDS, no coding region.
        QStringLiteral(
            "chr17 + ENST00000578276.1 gene=WRAP53 id=ENSG00000141499.17 type=retained_intron 7686071..7689120 "
            "cds=- exons=7686071..7686200,7689000..7689120 line=20"),
        // CDS lines only: they are the exons; no gene_name: the gene id names the gene.
        QStringLiteral("chr17 + g1.t1 gene=g1 id=g1 type=protein_coding 7700001..7700400 cds=7700001..7700400 "
                       "exons=7700001..7700050,7700101..7700400 line=23"),
        // One id on two chromosomes is two transcripts.
        QStringLiteral("chrX + ENST00000381192.10 gene=SHOX id=ENSG00000185960.14 type= 624344..659411 cds=- "
                       "exons=624344..624500,659000..659411 line=26"),
        QStringLiteral("chrY + ENST00000381192.10 gene=SHOX id=ENSG00000185960.14 type= 624344..624500 cds=- "
                       "exons=624344..624500 line=28"),
    };
    // The three files must give the same strings, line numbers included, so neither line ends nor
    // compression may shift the count. The phase warning rests on this sum: 50 bases are 16 codons
    // and 2 bases over, so the next CDS has to begin with the 1 base that completes the 17th.
    for (const char* file : {"annotations/genes.gtf", "annotations/genes_crlf.gtf", "annotations/genes.gtf.gz"}) {
        const QString path = testDataPath(QLatin1String(file));
        const TranscriptReadResult result = readGtf(path);
        EXPECT_EQ(QString(), result.error) << file;
        EXPECT_EQ(expected, result.transcripts) << file;
        // g1.t1's second CDS says frame 0 where its first, of 50 bases, gives 1.
        EXPECT_EQ((QStringList{QStringLiteral("1 transcript of %1 reaches beyond its exons and was cut to span them "
                                              "(line 20)")
                                   .arg(AnnotationFiles::urlText(path)),
                               QStringLiteral("1 transcript of %1 has a CDS phase that the lengths of the CDS before it "
                                              "do not give; the file's phase was kept (line 23)")
                                   .arg(AnnotationFiles::urlText(path))}),
                  result.warnings)
            << file;
    }
}

TEST_F(GtfReaderTest, ReadsTheAttributeColumnsOfManyTools) {
    struct Case {
        QByteArray attributes;
        QString expected;
    };
    // The tail opens with a space, so a missing type shows as "type= 11..20". A lone exon line is
    // enough for a transcript, whose region is then the exon's.
    const QString tail = QStringLiteral(" 11..20 cds=- exons=11..20 line=1");
    // In order: values may stand without quotes; a semicolon inside quotes belongs to the value,
    // and a gene name alone leaves the id empty; extra spaces and a doubled semicolon do no harm;
    // transcript_type wins over transcript_biotype even when it comes later; of two transcript_id
    // the first counts, and a quote within an unquoted value is no error.
    const std::vector<Case> cases = {
        {"gene_id G1; transcript_id T1", QStringLiteral("chr1 + T1 gene=G1 id=G1 type=") + tail},
        {"transcript_id \"T;1\"; gene_name \"A B\";", QStringLiteral("chr1 + T;1 gene=A B id= type=") + tail},
        {"gene_id  \"G1\" ;  transcript_id \"T1\";; exon_number 1",
         QStringLiteral("chr1 + T1 gene=G1 id=G1 type=") + tail},
        {"transcript_biotype b; transcript_id T1; transcript_type t;",
         QStringLiteral("chr1 + T1 gene= id= type=t") + tail},
        {"transcript_id T1; transcript_id T2; note a\"b;", QStringLiteral("chr1 + T1 gene= id= type=") + tail},
    };
    for (const Case& c : cases) {
        const TranscriptReadResult result =
            readGtf(files.write(gtfLine("chr1", "exon", 11, 20, "+", c.attributes), ".gtf"));
        EXPECT_EQ(QString(), result.error) << c.attributes.toStdString();
        EXPECT_EQ(QStringList{c.expected}, result.transcripts) << c.attributes.toStdString();
    }
}

TEST_F(GtfReaderTest, SkipsLinesThatMakeNoTranscriptAndWarnsOfTranscriptsWithoutParts) {
    const QByteArray content =
        "#!genome-build GRCh38\n\n" + gtfLine("chr1", "gene", 1, 500, "+", "gene_id \"G1\"; gene_name \"A\";") +
        gtfLine("chr1", "exon", 1, 100, "+", "gene_id \"G1\"; transcript_id \"\";") +
        gtfLine("chr1", "UTR", 1, 50, "+", "unparsed \"") +
        gtfLine("chr1", "transcript", 1, 500, "+", "gene_id \"G1\"; transcript_id \"T0\";") +
        gtfLine("chr1", "exon", 101, 200, "-", "gene_id \"G1\"; transcript_id \"T1\";") + "   \n";
    const QString path = files.write(content, ".gtf");
    const TranscriptReadResult result = readGtf(path);
    EXPECT_EQ(QString(), result.error);
    EXPECT_EQ(QStringList{QStringLiteral("chr1 - T1 gene=G1 id=G1 type= 101..200 cds=- exons=101..200 line=7")},
              result.transcripts);
    EXPECT_EQ(QStringList{QStringLiteral("Transcripts without exon or CDS lines skipped in %1: 1")
                              .arg(AnnotationFiles::urlText(path))},
              result.warnings);
}

// Counted twice, an exon would shift the exon and intron numbers after it.
TEST_F(GtfReaderTest, MergesExonsGivenTwiceOrOverlappingAndWarnsOnce) {
    // All four lines carry exon_number 1, though they describe two different exons. Both survive
    // in the result, so exons are merged by position and not by number.
    const char* twice = "gene_id \"ENSG01\"; transcript_id \"ENST01\"; exon_number 1;";
    const char* overlapping = "gene_id \"ENSG02\"; transcript_id \"ENST02\";";
    // For ENST02, 2001..2200 and 2150..2300 join to 2001..2300, and 2250..2260 lies wholly inside
    // that, so it must not pull the end back to 2260. The exon 2501..2600 stays apart because
    // 2301..2500 is a gap. The CDS runs from the merged exon into the last one and adds no exon.
    const QByteArray content = gtfLine("chr1", "transcript", 1001, 1500, "+", twice) +
                               gtfLine("chr1", "exon", 1001, 1100, "+", twice) +
                               gtfLine("chr1", "exon", 1401, 1500, "+", twice) +
                               gtfLine("chr1", "exon", 1001, 1100, "+", twice) +
                               gtfLine("chr1", "exon", 2001, 2200, "-", overlapping) +
                               gtfLine("chr1", "exon", 2150, 2300, "-", overlapping) +
                               gtfLine("chr1", "exon", 2250, 2260, "-", overlapping) +
                               gtfLine("chr1", "exon", 2501, 2600, "-", overlapping) +
                               gtfLine("chr1", "CDS", 2201, 2520, "-", overlapping);
    const QString path = files.write(content, ".gtf");
    const TranscriptReadResult result = readGtf(path);
    EXPECT_EQ(QString(), result.error);
    EXPECT_EQ((QStringList{QStringLiteral("chr1 + ENST01 gene=ENSG01 id=ENSG01 type= 1001..1500 cds=- "
                                          "exons=1001..1100,1401..1500 line=1"),
                           QStringLiteral("chr1 - ENST02 gene=ENSG02 id=ENSG02 type= 2001..2600 cds=2201..2520 "
                                          "exons=2001..2300,2501..2600 line=5")}),
              result.transcripts);
    EXPECT_EQ(QStringList{QStringLiteral("2 transcripts of %1 have exons that overlap or repeat, which were merged "
                                         "(first: line 4)")
                              .arg(AnnotationFiles::urlText(path))},
              result.warnings);
}

TEST_F(GtfReaderTest, RefusesBadInputNamingFileAndLine) {
    struct Case {
        QByteArray content;
        // After "<file>, line ", or the whole message with %1 for the file.
        QString message;
    };
    const QByteArray exon = gtfLine("chr1", "exon", 10, 20, "+", "gene_id \"G\"; transcript_id \"T\";");
    const std::vector<Case> cases = {
        {exon + "chr1\tsrc\texon\t10\t20\t.\t+\tgene_id \"G\"; transcript_id \"T\";\n",
         QStringLiteral("2: Expected 9 tab-separated columns, found 8")},
        {exon + exon.trimmed() + "\textra\n", QStringLiteral("2: Expected 9 tab-separated columns, found 10")},
        {gtfLine("chr1", "gene", 10, 20, "+", "gene_id \"G\"").replace("\t10\t", "\tten\t"),
         QStringLiteral("1: Invalid coordinate: ten (a whole number from 0 to 2147483647 is expected)")},
        {QByteArray(exon).replace("\t20\t", "\t-20\t"),
         QStringLiteral("1: Invalid coordinate: -20 (a whole number from 0 to 2147483647 is expected)")},
        {QByteArray(exon).replace("\t20\t", "\t2147483648\t"),
         QStringLiteral("1: Invalid coordinate: 2147483648 (a whole number from 0 to 2147483647 is expected)")},
        {gtfLine("chr1", "CDS", 30, 20, "+", "transcript_id \"T\";"), QStringLiteral("1: End 20 is before start 30")},
        {exon + gtfLine("chr1", "exon", 30, 40, "+", "gene_id \"G\"; transcript_id \"T"),
         QStringLiteral("2: Malformed attribute: transcript_id \"T")},
        {gtfLine("chr1", "exon", 30, 40, "+", "gene_id; transcript_id \"T\";"),
         QStringLiteral("1: Malformed attribute: gene_id")},
        {gtfLine("chr1", "exon", 30, 40, "+", "transcript_id \"T\" x;"),
         QStringLiteral("1: Malformed attribute: transcript_id \"T\" x")},
        {exon + gtfLine("chr2", "exon", 30, 40, "-", "transcript_id \"T\";") +
             gtfLine("chr1", "CDS", 30, 40, "-", "transcript_id \"T\";"),
         QStringLiteral("3: The strand of transcript T differs from that of its line 1")},
        {exon + QByteArray("chr1\tsrc\texon\t30\t40\t.\t+\t.\ttranscript_id \"T\x01\";\n"),
         QStringLiteral("2: Binary data where text is expected")},
        {"##format: gtf\n" + gtfLine("chr1", "gene", 10, 20, "+", "gene_id \"G\";"),
         QStringLiteral("No transcripts found in %1")},
        {QByteArray(), QStringLiteral("No transcripts found in %1")},
    };
    for (const Case& c : cases) {
        const QString path = files.write(c.content, ".gtf");
        const QString file = AnnotationFiles::urlText(path);
        // A message with %1 is complete once the file is filled in, since an absence of
        // transcripts belongs to no line; the others get file and line put before them.
        const QString expected = c.message.contains(QLatin1String("%1")) ? c.message.arg(file)
                                                                         : file + QStringLiteral(", line ") + c.message;
        const TranscriptReadResult result = readGtf(path);
        EXPECT_EQ(expected, result.error) << c.content.toStdString();
        // A failed read hands over nothing, not even the transcript of a valid first line.
        EXPECT_EQ(QStringList(), result.transcripts) << c.content.toStdString();
    }
}

TEST_F(GtfReaderTest, DamagedGzipIsReportedAsTheReadError) {
    QByteArray content;
    // The ids are spread by a multiplication modulo 10007, a prime: 0, 7919, 5831 and so on. The
    // first 10007 are all different and the remaining 9993 lines repeat them, so many transcripts
    // have two exons far apart in the file.
    for (int i = 0; i < 20000; i++) {
        const QByteArray id = QByteArray::number(i * 7919 % 10007);
        content += gtfLine("chr1", "exon", i * 10 + 1, i * 10 + 5, "+",
                           "gene_id \"G" + id + "\"; transcript_id \"T" + id + "\"; exon_number " + id + ";");
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        // Written anew for each kind of damage, so the second does not act on a file already
        // damaged by the first.
        const QString path = files.write(content, ".gtf.gz");
        ASSERT_TRUE(damageGzipFile(path, damage));
        const TranscriptReadResult result = readGtf(path);
        EXPECT_TRUE(result.error.startsWith(gzipDamageErrorStart(damage))) << result.error.toStdString();
        EXPECT_EQ(QStringList(), result.transcripts);
    }
}

} // namespace
} // namespace Gix
