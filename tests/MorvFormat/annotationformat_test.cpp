/*
 * Tests the choice of an annotation format and the reading of transcripts through it. Detection is
 * tried on heads held in memory and on files, where the content decides first and the extension
 * only when the content tells nothing. The reading tests run one table of fixture files through
 * readTranscripts and check the count of transcripts, the refusal of formats it does not read, and
 * that a sink can stop the reading through the status it is handed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MorvFormat/annotationformat.h"
#include "annotationtestsupport.h"
#include "support/qtprinters.h"

namespace Gix {

// Beside the enum, where gtest looks for it.
void PrintTo(AnnotationFormat format, std::ostream* out) {
    *out << AnnotationFormats::formatName(format).toStdString();
}

namespace {

// One data line per format, each with its line break, so that they can be joined into a head.
// left(40) of this one ends inside "gene_id", which gives a line that is cut and has no break.
const QByteArray kGtfLine = "chr1\tHAVANA\texon\t11869\t12227\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n";
const QByteArray kGff3Line = "chr1\tRefSeq\texon\t11874\t12227\t.\t+\t.\tID=exon-1;Parent=rna-1\n";
// BED starts count from 0 and block starts are relative to chromStart: the last block ends at
// 11873 + 1347 + 1189 = 14409, which is chromEnd.
const QByteArray kBedLine = "chr1\t11873\t14409\tNR_046018.2\t0\t+\t14409\t14409\t0\t3\t354,109,1189,\t0,739,1347,\n";

class AnnotationFormatsTest : public ::testing::Test {
protected:
    ScopedIOAdapterRegistry registry;
    AnnotationFiles files;
};

TEST_F(AnnotationFormatsTest, DetectsByContentAndByExtensionWhenContentTellsNothing) {
    struct Case {
        QByteArray head;
        const char* fileName;
        AnnotationFormat expected;
    };
    // In the cut heads only lines that end count. The BED line followed by 40 bytes of GTF has one
    // vote, for BED; the 40 bytes alone have none, so the name "a.bed" decides. A "##gff-version"
    // directive outweighs a GTF data line after it, while "##description" leaves the decision to
    // the data lines.
    const std::vector<Case> cases = {
        {"#chr17 83257441 bp\nGN TP53 ~ DE d ~ > x", "chr17.txt", AnnotationFormat::MorvGene},
        {"#chr17 83257441 bp\r\n", "chr17", AnnotationFormat::MorvGene},
        {"#damaged header\nGN TP53 ~ LO x - 1..2 1..3 ~ > x", "a.gtf", AnnotationFormat::MorvGene},
        // Content wins over a disagreeing extension.
        {"##gff-version 3\n", "a.gtf", AnnotationFormat::Gff3},
        {"##gff-version 3.1.26\n" + kGtfLine, "a.bed", AnnotationFormat::Gff3},
        {"#!genome-build GRCh38\n" + kGff3Line, "a.bed", AnnotationFormat::Gff3},
        {"##description: x\n" + kGtfLine + kGtfLine, "a.gff3", AnnotationFormat::Gtf},
        {"chr1\tsrc\texon\t1\t9\t.\t+\t.\tgene_id G1; transcript_id T1;\n", "a.gff", AnnotationFormat::Gtf},
        {"track name=genes\nbrowser hide all\n" + kBedLine, "a.gtf.gz", AnnotationFormat::Bed},
        {"chr1  0  100\nchr1 200 300 x 0 -\n", "", AnnotationFormat::Bed},
        // Most data lines decide; a head cut inside its last line does not count that line.
        {kGtfLine + kGtfLine + kBedLine, "a", AnnotationFormat::Gtf},
        {kBedLine + kGtfLine.left(40), "a", AnnotationFormat::Bed},
        {kGtfLine.left(40), "a.bed", AnnotationFormat::Bed},
        // Nothing in the content: the extension, of any case, maybe gzipped.
        {"# comments only\n\n", "a.GFF3.gz", AnnotationFormat::Gff3},
        {"", "a.gene", AnnotationFormat::MorvGene},
        {"", "a.gene.gz", AnnotationFormat::MorvGene},
        {"", "a.gtf", AnnotationFormat::Gtf},
        {"", "a.gff", AnnotationFormat::Gff3},
        {"", "a.bed.gz", AnnotationFormat::Bed},
        {"", "a.txt", AnnotationFormat::Unknown},
        {"hello world\n", "a.gz", AnnotationFormat::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, AnnotationFormats::detect(c.head, QLatin1String(c.fileName)))
            << c.head.toStdString() << " / " << c.fileName;
    }
}

TEST_F(AnnotationFormatsTest, DetectsAFileByItsDecompressedHead) {
    EXPECT_EQ(AnnotationFormat::Gtf,
              AnnotationFormats::detect(GUrl(testDataPath(QStringLiteral("annotations/genes.gtf.gz")))));
    EXPECT_EQ(AnnotationFormat::Gff3,
              AnnotationFormats::detect(GUrl(testDataPath(QStringLiteral("annotations/genes.gff3")))));
    EXPECT_EQ(AnnotationFormat::Bed,
              AnnotationFormats::detect(GUrl(testDataPath(QStringLiteral("annotations/genes.bed.gz")))));
    EXPECT_EQ(AnnotationFormat::MorvGene,
              AnnotationFormats::detect(GUrl(testDataPath(QStringLiteral("genes/chr17_two_genes.gene")))));
    // The name says GTF and the file is gzipped, so GFF3 can only be found by decompressing the
    // head and reading the directive in it.
    EXPECT_EQ(AnnotationFormat::Gff3,
              AnnotationFormats::detect(GUrl(files.write("##gff-version 3\n" + kGff3Line, ".gtf.gz"))));
    // An empty file and, below, one that does not exist both fall back on the extension; detection
    // has no error to give.
    EXPECT_EQ(AnnotationFormat::Bed, AnnotationFormats::detect(GUrl(files.write(QByteArray(), ".bed"))));
    EXPECT_EQ(AnnotationFormat::Gtf, AnnotationFormats::detect(GUrl(QStringLiteral("/nonexistent/genes.gtf"))));
}

TEST_F(AnnotationFormatsTest, NamesTheFormatsAndOffersThemInOneFilter) {
    EXPECT_EQ(QStringLiteral("GTF"), AnnotationFormats::formatName(AnnotationFormat::Gtf));
    EXPECT_EQ(QStringLiteral("GFF3"), AnnotationFormats::formatName(AnnotationFormat::Gff3));
    EXPECT_EQ(QStringLiteral("BED"), AnnotationFormats::formatName(AnnotationFormat::Bed));
    EXPECT_EQ(QStringLiteral("Morv gene format"), AnnotationFormats::formatName(AnnotationFormat::MorvGene));
    EXPECT_EQ(QStringLiteral("Annotation files (*.gtf *.gtf.gz *.gff *.gff3 *.gff.gz *.gff3.gz *.bed *.bed.gz *.gene "
                             "*.gene.gz);;All files (*)"),
              AnnotationFormats::fileDialogFilter());
}

struct FormatFile {
    AnnotationFormat format;
    const char* file;
    int transcripts;
};

// The counts belong to the fixture files: a transcript added to one of them needs its number
// raised here. The five of genes.bed are the ones BedAnnotationReaderTest spells out.
const std::vector<FormatFile> kFormatFiles = {
    {AnnotationFormat::Gtf, "annotations/genes.gtf", 6},
    {AnnotationFormat::Gff3, "annotations/genes.gff3", 6},
    {AnnotationFormat::Bed, "annotations/genes.bed", 5},
};

// The status is local, so the message of a failed open is lost and the caller sees only a null
// adapter.
std::unique_ptr<IOAdapter> openFixture(const char* file) {
    GixOpStatusImpl os;
    return std::unique_ptr<IOAdapter>(IOAdapterUtils::openAdapter(GUrl(testDataPath(QLatin1String(file))), os));
}

TEST_F(AnnotationFormatsTest, ReadsTranscriptsWithTheFormatsReader) {
    for (const FormatFile& entry : kFormatFiles) {
        auto adapter = openFixture(entry.file);
        ASSERT_NE(nullptr, adapter);
        GixOpStatusImpl os;
        QStringList ids;
        AnnotationFormats::readTranscripts(
            entry.format, adapter.get(),
            [&ids](AnnotatedTranscript& transcript, GixOpStatus&) { ids.append(transcript.transcriptId); }, os);
        EXPECT_EQ(QString(), os.getError()) << entry.file;
        EXPECT_EQ(entry.transcripts, ids.size()) << entry.file;
    }
    // The GTF fixture is readable as such, so the error comes from the format asked for. MorvGene
    // can be detected, yet its transcripts are not read this way, and the sink must not be called
    // before the refusal.
    for (AnnotationFormat format : {AnnotationFormat::Unknown, AnnotationFormat::MorvGene}) {
        auto adapter = openFixture("annotations/genes.gtf");
        GixOpStatusImpl os;
        int handedOn = 0;
        AnnotationFormats::readTranscripts(
            format, adapter.get(), [&handedOn](AnnotatedTranscript&, GixOpStatus&) { handedOn++; }, os);
        EXPECT_TRUE(os.hasError());
        EXPECT_EQ(0, handedOn);
    }
}

TEST_F(AnnotationFormatsTest, AnErrorOrCancelOfTheSinkEndsTheReadingAtOnce) {
    for (const FormatFile& entry : kFormatFiles) {
        // Each fixture holds five or more transcripts, so a count of 1 shows that the reader looks
        // at the status after each call of the sink and not just at the end. An error must reach
        // the caller with its text unchanged; a cancel must leave the error empty.
        for (bool cancel : {false, true}) {
            auto adapter = openFixture(entry.file);
            GixOpStatusImpl os;
            int handedOn = 0;
            AnnotationFormats::readTranscripts(
                entry.format, adapter.get(),
                [&handedOn, cancel](AnnotatedTranscript&, GixOpStatus& sinkStatus) {
                    handedOn++;
                    if (cancel) {
                        sinkStatus.setCanceled(true);
                    } else {
                        sinkStatus.setError(QStringLiteral("Disk full"));
                    }
                },
                os);
            EXPECT_EQ(1, handedOn) << entry.file;
            EXPECT_EQ(cancel ? QString() : QStringLiteral("Disk full"), os.getError()) << entry.file;
            EXPECT_EQ(cancel, os.isCanceled()) << entry.file;
        }
    }
}

} // namespace
} // namespace Gix
