/*
 * Tests how Gff3Reader::readTranscripts turns GFF3 feature lines into transcripts, and which
 * message it gives when it refuses a file. Inputs are stored data files or small texts joined from
 * gffLine() and written through the fixture's `files`. readGff3() returns the transcripts as
 * one-line strings next to the error and the warnings, so a test compares plain string lists. One
 * test also runs gffread on the same file; there both readers' transcripts are reduced to
 * transcriptShape() strings and sorted, which leaves just what the two can be compared on.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <vector>

#include "MorvFormat/gff3reader.h"
#include "annotationtestsupport.h"
#include "support/damagedgzip.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TranscriptReadResult readGff3(const QString& path) {
    return readTranscriptsWith(&Gff3Reader::readTranscripts, path);
}

// Score and phase are fixed to "." and the line feed is included, so lines can be joined with +
// into a file. `attributes` goes in unescaped, which lets a test pass malformed or percent-encoded
// text.
QByteArray gffLine(const char* type, int start, int end, const char* strand, const QByteArray& attributes) {
    return QByteArray("chr1\tsrc\t") + type + '\t' + QByteArray::number(start) + '\t' + QByteArray::number(end) +
           "\t.\t" + strand + "\t.\t" + attributes + '\n';
}

// `line` moved to another chromosome.
QByteArray onChromosome(const char* chromosome, const QByteArray& line) {
    // The slice starts at the first tab and keeps it, so the new name simply replaces column 1.
    // `line` must hold a tab, as sliced() does not accept the -1 indexOf() would give.
    return chromosome + line.sliced(line.indexOf('\t'));
}

// "chrom strand id type start..end cds=.. exons=..": what gffread's GFF3
// output tells of a transcript too.
QString transcriptShape(const QString& chromosome, const QString& strand, const QString& id, const QString& type,
                        qint64 start, qint64 end, const QString& coding, const QStringList& exons) {
    // The four-string arg() fills %1 to %4 in one pass. Each later arg() fills the lowest marker
    // still left, so start, end, then coding and exons must stay in this order.
    return QStringLiteral("%1 %2 %3 %4 %5..%6 cds=%7 exons=%8")
        .arg(chromosome, strand, id, type)
        .arg(start)
        .arg(end)
        .arg(coding, exons.join(QLatin1Char(',')));
}

// Calls the reader directly instead of through readGff3(), because the strings must carry the same
// fields as gffreadTranscriptShapes(), without gene names or line numbers that transcriptShape()
// has no place for.
QStringList morvTranscriptShapes(const QString& path) {
    QStringList shapes;
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
    Gff3Reader::readTranscripts(
        adapter.get(),
        [&shapes](AnnotatedTranscript& transcript, GixOpStatus&) {
            QStringList exons;
            // Exons keep the order the reader gives them and just the finished shapes are sorted,
            // so a different exon order shows up as a difference from gffread.
            for (const AnnotatedTranscript::Interval& exon : transcript.exons) {
                exons.append(QStringLiteral("%1..%2").arg(exon.start).arg(exon.end));
            }
            // Both sides must write a missing coding region as "-", or noncoding transcripts would
            // never compare equal.
            const QString coding = transcript.hasCodingRegion()
                                       ? QStringLiteral("%1..%2").arg(transcript.codingStart).arg(transcript.codingEnd)
                                       : QStringLiteral("-");
            shapes.append(transcriptShape(transcript.chromosome,
                                          transcript.strand == GixStrand::Complementary ? QStringLiteral("-")
                                                                                        : QStringLiteral("+"),
                                          transcript.transcriptId, transcript.type, transcript.start, transcript.end,
                                          coding, exons));
        },
        os);
    // EXPECT, not ASSERT: gtest's fatal assertions return without a value and so do not compile in
    // a function that returns a list.
    EXPECT_EQ(QString(), os.getError());
    shapes.sort();
    return shapes;
}

// The transcripts gffread makes of `path`, from its GFF3 output: a line with
// an ID is a transcript, exon and CDS lines name it as their Parent.
QStringList gffreadTranscriptShapes(const QString& path) {
    // A missing gffread fails the test instead of skipping it. The expectations here do not stop
    // the function, so it goes on and returns whatever it could parse.
    const QString gffread = QStandardPaths::findExecutable(QStringLiteral("gffread"));
    EXPECT_FALSE(gffread.isEmpty()) << "gffread is missing: tools/ensure-packages.sh installs it";
    QProcess process;
    // "-o -" sends the result to standard output, where it is read below once the process has
    // ended.
    process.start(gffread, {path, QStringLiteral("-o"), QStringLiteral("-")});
    // The limit is in milliseconds, so gffread gets one minute.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(0, process.exitCode());
    // Gathers one transcript from several lines. An entry is created by whichever line names its
    // id first, so the transcript, exon and CDS lines may come in any order.
    struct Transcript {
        QStringList columns;
        QStringList exons;
        // -1 means that no CDS line was seen; GFF coordinates start at 1 and cannot clash with it.
        qint64 codingStart = -1;
        qint64 codingEnd = -1;
    };
    std::map<QString, Transcript> transcripts;
    // Returns the value of the first pair with this key, or an empty string. The "=" is part of
    // the match, so "Parent" does not match a longer key such as "ParentX=". Values are neither
    // trimmed nor percent-decoded.
    const auto attribute = [](const QString& column, const QString& key) {
        for (const QString& pair : column.split(QLatin1Char(';'))) {
            if (pair.startsWith(key + QLatin1Char('='))) {
                return pair.mid(key.size() + 1);
            }
        }
        return QString();
    };
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        // Besides comments this drops the empty string that split() leaves after the last line
        // feed, as it has one column.
        if (line.startsWith(QLatin1Char('#')) || columns.size() != 9) {
            continue;
        }
        if (columns[2] == QLatin1String("exon")) {
            transcripts[attribute(columns[8], QStringLiteral("Parent"))].exons.append(columns[3] + QStringLiteral("..") +
                                                                                      columns[4]);
        } else if (columns[2] == QLatin1String("CDS")) {
            Transcript& transcript = transcripts[attribute(columns[8], QStringLiteral("Parent"))];
            const qint64 start = columns[3].toLongLong();
            transcript.codingStart = transcript.codingStart < 0 ? start : std::min(transcript.codingStart, start);
            transcript.codingEnd = std::max(transcript.codingEnd, columns[4].toLongLong());
        } else {
            // Any type other than exon and CDS lands here, so no list of transcript types has to
            // be kept up.
            transcripts[attribute(columns[8], QStringLiteral("ID"))].columns = columns;
        }
    }
    QStringList shapes;
    for (const auto& [id, transcript] : transcripts) {
        const QStringList& columns = transcript.columns;
        const QString coding = transcript.codingStart < 0
                                   ? QStringLiteral("-")
                                   : QStringLiteral("%1..%2").arg(transcript.codingStart).arg(transcript.codingEnd);
        // value() yields an empty string where a column is absent. An id known just from a Parent
        // attribute thus gives a shape with empty columns and 0..0, and a failed comparison
        // instead of an index out of range.
        shapes.append(transcriptShape(columns.value(0), columns.value(6), id, columns.value(2),
                                      columns.value(3).toLongLong(), columns.value(4).toLongLong(), coding,
                                      transcript.exons));
    }
    // The map is ordered by id, whereas a shape begins with its chromosome; sorting here as in
    // morvTranscriptShapes() makes the lists comparable.
    shapes.sort();
    return shapes;
}

// gtest builds a new fixture for each test, so these members are not carried from one to the next.
// `registry` is declared first and is therefore constructed before `files` and destroyed after it.
class Gff3ReaderTest : public ::testing::Test {
protected:
    ScopedIOAdapterRegistry registry;
    AnnotationFiles files;
};

TEST_F(Gff3ReaderTest, BuildsTranscriptsFromTheFeatureHierarchy) {
    // The order counts: transcripts follow the line of their own feature, even where their exons
    // came earlier. "id=" is the gene's id. The last entry has names with "=", ",", ";" and "%",
    // characters that otherwise have a meaning in the attribute column.
    const QStringList expected = {
        // Its exons come before it, its gene after it; exon 2 is shared.
        QStringLiteral("chr17 - NM_000546.6 gene=TP53 id=gene-TP53 type=mRNA 7661779..7687538 cds=7661942..7676594 "
                       "exons=7661779..7662014,7673701..7673837,7676521..7676622,7687377..7687538 line=7"),
        // Its mRNA line reaches beyond its exons.
        QStringLiteral("chr17 - rna-NM_001126112.3 gene=TP53 id=gene-TP53 type=mRNA 7669609..7687538 "
                       "cds=7669650..7676594 exons=7669609..7669690,7676521..7676622,7687377..7687538 line=15"),
        QStringLiteral("chr17 + ENST00000578276 gene=WRAP53 id=ENSG00000141499 type=lncRNA 7686071..7689120 cds=- "
                       "exons=7686071..7686200,7689000..7689120 line=25"),
        // A gene holding its exon is a transcript itself.
        QStringLiteral("chr17 + gene-TRNAE gene=TRNAE id=gene-TRNAE type=gene 7700000..7700072 cds=- "
                       "exons=7700000..7700072 line=28"),
        // A CDS without exons is the exon.
        QStringLiteral("chr17 - gene-ORF1 gene=orf1 id=gene-ORF1 type=gene 7710001..7710300 cds=7710001..7710300 "
                       "exons=7710001..7710300 line=30"),
        QStringLiteral("chr17 + rna-A=1 gene=A,B;% id=gene-A,B type=mRNA 7720001..7720500 cds=- "
                       "exons=7720001..7720500 line=33"),
    };
    // The three files share one expectation including the line numbers, so neither line endings
    // nor compression may shift the count.
    for (const char* file : {"annotations/genes.gff3", "annotations/genes_crlf.gff3", "annotations/genes.gff3.gz"}) {
        const QString path = testDataPath(QLatin1String(file));
        const TranscriptReadResult result = readGff3(path);
        EXPECT_EQ(QString(), result.error) << file;
        EXPECT_EQ(expected, result.transcripts) << file;
        EXPECT_EQ(QStringList{QStringLiteral("1 transcript of %1 reaches beyond its exons and was cut to span them "
                                             "(line 15)")
                                  .arg(AnnotationFiles::urlText(path))},
                  result.warnings)
            << file;
    }
}

TEST_F(Gff3ReaderTest, ResolvesParentsOfEveryShape) {
    struct Case {
        QByteArray content;
        QStringList expected;
    };
    // In the first case t1 has no gene, so its own id serves as gene name and gene id. In the
    // second, t1 covers 1..50 and 200..300, becomes 1..300 and keeps the line of its first part;
    // the spaces around its Parent list are dropped. In the third, transcript_id, gene_id and
    // transcript_type replace t1, g1 and mRNA, and t2 shrinks from 60..90 to 61..89, the span of
    // the CDS lines that serve as its exons.
    const std::vector<Case> cases = {
        // A Parent naming an exon is no error, though it makes no transcript.
        {gffLine("mRNA", 1, 100, "+", "ID=t1") + gffLine("exon", 1, 100, "+", "ID=e1;Parent=t1") +
             gffLine("polyA_site", 90, 90, "+", "Parent=e1"),
         {QStringLiteral("chr1 + t1 gene=t1 id=t1 type=mRNA 1..100 cds=- exons=1..100 line=1")}},
        // Of two parents the first is the gene; a feature of two lines spans both.
        {gffLine("gene", 1, 50, "+", "ID=g1;Name=A") + gffLine("gene", 1, 300, "+", "ID=g2;Name=B") +
             gffLine("transcript", 1, 50, "+", "ID=t1; Parent=g1,g2 ;gene_name=ignored") +
             gffLine("transcript", 200, 300, "+", "ID=t1;Parent=g1") + gffLine("exon", 1, 40, "+", "Parent=t1") +
             gffLine("exon", 250, 300, "+", "Parent=t1"),
         {QStringLiteral("chr1 + t1 gene=A id=g1 type=transcript 1..300 cds=- exons=1..40,250..300 line=3")}},
        // Names: the gene's gene_name after its Name, the transcript's gene attribute, then the gene's id.
        {gffLine("gene", 1, 50, "+", "ID=g1;gene_name=N1;gene_id=GID") +
             gffLine("mRNA", 1, 50, "+", "ID=t1;Parent=g1;gene=G;transcript_type=tt;transcript_id=TID") +
             gffLine("gene", 60, 90, "-", "ID=g2") + gffLine("mRNA", 60, 90, "-", "ID=t2;Parent=g2;gene=G2") +
             gffLine("gene", 100, 150, "-", "ID=g3") + gffLine("mRNA", 100, 150, "-", "ID=t3;Parent=g3;biotype=bt") +
             gffLine("exon", 1, 50, "+", "Parent=t1") + gffLine("CDS", 61, 70, "-", "Parent=t2") +
             gffLine("CDS", 80, 89, "-", "Parent=t2") + gffLine("exon", 100, 150, "-", "Parent=t3"),
         {QStringLiteral("chr1 + TID gene=N1 id=GID type=tt 1..50 cds=- exons=1..50 line=2"),
          QStringLiteral("chr1 - t2 gene=G2 id=g2 type=mRNA 61..89 cds=61..89 exons=61..70,80..89 line=4"),
          QStringLiteral("chr1 - t3 gene=g3 id=g3 type=bt 100..150 cds=- exons=100..150 line=6")}},
    };
    for (const Case& c : cases) {
        const TranscriptReadResult result = readGff3(files.write(c.content, ".gff3"));
        EXPECT_EQ(QString(), result.error) << c.content.toStdString();
        EXPECT_EQ(c.expected, result.transcripts) << c.content.toStdString();
    }
}

// FlyBase's microRNAs have no exon lines: a pre_miRNA under its gene and the
// miRNA under that, or a miRNA under the gene. gffread makes each one
// transcript of one exon; the breakpoint and polyA_site of a gene it skips.
TEST_F(Gff3ReaderTest, RnaFeaturesWithoutExonsAreOneExonTranscriptsAsGffreadReadsThem) {
    const QString path = testDataPath(QStringLiteral("annotations/flybase_mirna.gff3"));
    const TranscriptReadResult result = readGff3(path);
    EXPECT_EQ(QString(), result.error);
    EXPECT_EQ((QStringList{
                  QStringLiteral("2L - FBtr0304178 gene=mir-ban id=FBgn0262451 type=pre_miRNA 20517366..20517446 cds=- "
                                 "exons=20517366..20517446 line=4"),
                  // Its gene is that of its pre_miRNA.
                  QStringLiteral("2L - FBtr0304179 gene=mir-ban id=FBgn0262451 type=miRNA 20517371..20517393 cds=- "
                                 "exons=20517371..20517393 line=5"),
                  QStringLiteral("2R + FBtr0304150 gene=mir-7 id=FBgn0262423 type=miRNA 9968300..9968322 cds=- "
                                 "exons=9968300..9968322 line=9"),
                  QStringLiteral("2R + FBtr0000001 gene=alpha-Est1 id=FBgn0000001 type=mRNA 9970100..9972300 "
                                 "cds=9970250..9972000 exons=9970100..9970400,9971000..9972300 line=11"),
                  QStringLiteral("2R - FBtr0000002 gene=snoRNA:Me28S-A id=FBgn0000002 type=snoRNA 9980010..9980150 "
                                 "cds=- exons=9980010..9980150 line=17"),
                  QStringLiteral("2R + FBtr0000003 gene=CR0003 id=FBgn0000003 type=ncRNA 9990000..9991000 cds=- "
                                 "exons=9990000..9990300,9990700..9991000 line=19"),
              }),
              result.transcripts);
    EXPECT_EQ(QStringList{QStringLiteral("1 transcript of %1 reaches beyond its exons and was cut to span them "
                                         "(line 11)")
                              .arg(AnnotationFiles::urlText(path))},
              result.warnings);
    EXPECT_EQ(gffreadTranscriptShapes(path), morvTranscriptShapes(path));
}

TEST_F(Gff3ReaderTest, ReadsAttributeColumnsOfAnyLength) {
    // Several times the reader's block, and across the block boundaries.
    const QByteArray note = "Note=" + QByteArray(3 * 1024 * 1024 + 17, 'x');
    const QByteArray content = gffLine("mRNA", 1, 100, "+", "ID=t1;" + note) +
                               gffLine("exon", 1, 100, "+", note + ";Parent=t1;" + note) +
                               gffLine("exon", 200, 300, "+", "Parent=t1");
    const TranscriptReadResult result = readGff3(files.write(content, ".gff3"));
    EXPECT_EQ(QString(), result.error);
    // The second exon ends at 300, beyond the mRNA line's 1..100, and the transcript grows to
    // 1..300: the exons decide the range in both directions.
    EXPECT_EQ(
        QStringList{QStringLiteral("chr1 + t1 gene=t1 id=t1 type=mRNA 1..300 cds=- exons=1..100,200..300 line=1")},
        result.transcripts);
}

TEST_F(Gff3ReaderTest, RefusesBadInputNamingFileAndLine) {
    struct Case {
        QByteArray content;
        // After "<file>, line ", or the whole message with %1 for the file.
        QString message;
    };
    const QByteArray mrna = gffLine("mRNA", 1, 100, "+", "ID=t1");
    const std::vector<Case> cases = {
        {gffLine("exon", 1, 100, "+", "Parent=t0") + mrna + gffLine("exon", 1, 100, "+", "Parent=t2"),
         QStringLiteral("1: Parent t0 names no feature of the file")},
        {mrna + gffLine("exon", 1, 100, "+", "Parent=t1,t%2C2"),
         QStringLiteral("2: Parent t,2 names no feature of the file")},
        {gffLine("mRNA", 1, 100, "+", "ID=t1;Parent=g1") + gffLine("exon", 1, 100, "+", "Parent=t1"),
         QStringLiteral("1: Parent g1 names no feature of the file")},
        {mrna + "chr1\tsrc\texon\t1\t100\t.\t+\tParent=t1\n",
         QStringLiteral("2: Expected 9 tab-separated columns, found 8")},
        {mrna + gffLine("exon", 1, 100, "+", "Parent=t1;Name"), QStringLiteral("2: Malformed attribute: Name")},
        {mrna + gffLine("exon", 1, 100, "+", "Parent=t1; =x"), QStringLiteral("2: Malformed attribute: =x")},
        {QByteArray(mrna).replace("\t100\t", "\t1e3\t"),
         QStringLiteral("1: Invalid coordinate: 1e3 (a whole number from 0 to 2147483647 is expected)")},
        {gffLine("exon", 100, 99, "+", "Parent=t1"), QStringLiteral("1: End 99 is before start 100")},
        {mrna + QByteArray("chr1\tsrc\texon\t1\t100\t.\t+\t.\tParent=t1\x7f\n"),
         QStringLiteral("2: Binary data where text is expected")},
        // Stored under their parent, these would move to its chromosome or strand.
        {mrna + onChromosome("chr2", gffLine("exon", 1, 100, "+", "Parent=t1")),
         QStringLiteral("2: The exon lies on chr2, its parent t1 on chr1 (line 1)")},
        {gffLine("CDS", 1, 100, "-", "Parent=t1") + mrna,
         QStringLiteral("1: The CDS lies on strand -, its parent t1 on strand + (line 2)")},
        {mrna + gffLine("exon", 1, 100, "+", "Parent=t1") + onChromosome("chr2", gffLine("mRNA", 1, 100, "+", "ID=t1")),
         QStringLiteral("3: ID t1 is on chr2 here and on chr1 on line 1")},
        // Neither a gene's other children nor an RNA without a gene make transcripts without exons.
        {"##gff-version 3\n" + gffLine("gene", 1, 100, "+", "ID=g1") +
             gffLine("breakpoint", 50, 50, "+", "ID=b1;Parent=g1") + gffLine("polyA_site", 90, 90, "+", "Parent=g1") +
             gffLine("ncRNA", 200, 300, "+", "ID=t1"),
         QStringLiteral("No transcripts found in %1")},
        {"##gff-version 3\n##FASTA\n" + mrna + gffLine("exon", 1, 100, "+", "Parent=t1"),
         QStringLiteral("No transcripts found in %1")},
    };
    for (const Case& c : cases) {
        const QString path = files.write(c.content, ".gff3");
        const QString file = AnnotationFiles::urlText(path);
        // Messages holding %1 are complete and just need the file name; the others get the file
        // and ", line " put in front.
        const QString expected = c.message.contains(QLatin1String("%1")) ? c.message.arg(file)
                                                                         : file + QStringLiteral(", line ") + c.message;
        const TranscriptReadResult result = readGff3(path);
        EXPECT_EQ(expected, result.error) << c.content.toStdString();
        // A refused file must yield no transcripts, even where a valid mRNA line came before the
        // bad one.
        EXPECT_EQ(QStringList(), result.transcripts) << c.content.toStdString();
    }
}

TEST_F(Gff3ReaderTest, DamagedGzipIsReportedAsTheReadError) {
    QByteArray content = "##gff-version 3\n";
    // The 40000 feature lines are valid, with distinct ids and ranges 1..5, 11..15 and so on, so
    // the damage is the one thing left to report.
    for (int i = 0; i < 20000; i++) {
        const QByteArray id = "t" + QByteArray::number(i);
        content += gffLine("mRNA", i * 10 + 1, i * 10 + 5, "+", "ID=" + id) +
                   gffLine("exon", i * 10 + 1, i * 10 + 5, "+", "Parent=" + id);
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        // The file is written anew for each kind, because damageGzipFile() works on the file at
        // this path and the second damage must not add to the first.
        const QString path = files.write(content, ".gff3.gz");
        // ASSERT stops here, as the checks below mean nothing for an undamaged file.
        ASSERT_TRUE(damageGzipFile(path, damage));
        const TranscriptReadResult result = readGff3(path);
        // Just the start of the message is compared. It must be the read error, not a complaint
        // about a line that the damage cut short.
        EXPECT_TRUE(result.error.startsWith(gzipDamageErrorStart(damage))) << result.error.toStdString();
        EXPECT_EQ(QStringList(), result.transcripts);
    }
}

} // namespace
} // namespace Gix
