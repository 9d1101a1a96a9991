#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvCore/database.h"
#include "MorvCore/genes/chromosomegeneindex.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvCore/tasks/importfeaturestask.h"
#include "MorvFormat/generecordkeys.h"
#include "MorvFormat/morvgeneformatreader.h"
#include "morvcoretest.h"
#include "support/damagedgzip.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Written in the form storedFeatures returns: sequence, gene name (with '>' for a part), strand,
// start, length, keys. Start 50 with length 251 covers bases 50 to 300. The order is that of
// sorted text, not of positions, so the part at 100 comes before the one at 50. A part without
// keys ends in a space, which has to stay.
const QStringList kChr17Genes = {
    QStringLiteral("chr17 BRCA1 - 50 251 name=BRCA1,note=some text,accession=NM_007294"),
    QStringLiteral("chr17 BRCA1> - 100 101 name=CDS"),
    QStringLiteral("chr17 BRCA1> - 150 151 "),
    QStringLiteral("chr17 BRCA1> - 50 31 "),
    QStringLiteral("chr17 TP53 + 900 301 name=TP53,note=tumour protein p53"),
    QStringLiteral("chr17 TP53> + 1000 101 name=CDS"),
    QStringLiteral("chr17 TP53> + 900 301 "),
};

// Each coding transcript as "id start..end:phase ...", its CDS segments 5'
// to 3' on its strand; sorted.
QStringList phasesOf(const QList<GeneInfo>& genes) {
    QStringList transcripts;
    for (const GeneInfo& gene : genes) {
        QString text = gene.name;
        for (const GeneInfo::CodingSegment& segment : gene.codingSegments) {
            text += QStringLiteral(" %1..%2:%3").arg(segment.region.start).arg(segment.region.endPos() - 1).arg(segment.phase);
        }
        if (gene.hasCodingRegion()) {
            transcripts.append(text);
        }
    }
    transcripts.sort();
    return transcripts;
}

// As the report's lookup reads them; `indexedAt` set, as `morv genes
// --positions` does at those positions of chrF instead.
QStringList storedPhases(const QString& genomePath, const QList<qint64>& indexedAt = {}) {
    GixOpStatusImpl os;
    GixDbiConnection connection(GixDbiRef(QStringLiteral("SQLiteDbi"), genomePath), false, os);
    GixFeatureDbi* features = connection.dbi->getFeatureDbi();
    QList<GeneInfo> genes;
    if (indexedAt.isEmpty()) {
        genes = findGenes(GixRegion(1, 1000000), GixDataId(), features, os);
    } else {
        std::unique_ptr<GixDbiIterator<GixDataId>> chrF =
            connection.dbi->getObjectDbi()->getObjectsByVisualName(QStringLiteral("chrF"), GixDataTypes::Sequence, os);
        ChromosomeGeneIndex index;
        index.load(features, chrF->next(), os);
        for (const qint64 position : indexedAt) {
            genes += index.genesAt(position, os);
        }
    }
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    return phasesOf(genes);
}

// The same of gffread's GTF output for `arguments`: its CDS lines with
// their frames.
QStringList gffreadPhases(const QStringList& arguments) {
    const QString gffread = QStandardPaths::findExecutable(QStringLiteral("gffread"));
    EXPECT_FALSE(gffread.isEmpty()) << "gffread is missing: tools/ensure-packages.sh installs it";
    QProcess process;
    process.start(gffread, arguments + QStringList{QStringLiteral("-T"), QStringLiteral("-o"), QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(0, process.exitCode());
    std::map<QString, QStringList> segments;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() != 9 || columns[2] != QLatin1String("CDS")) {
            continue;
        }
        const QString id = columns[8].section(QLatin1Char('"'), 1, 1);
        const QString segment = QStringLiteral("%1..%2:%3").arg(columns[3], columns[4], columns[7]);
        // Written by start: the minus strand's 5' end comes last.
        if (columns[6] == QLatin1String("-")) {
            segments[id].prepend(segment);
        } else {
            segments[id].append(segment);
        }
    }
    QStringList transcripts;
    for (const auto& [id, parts] : segments) {
        transcripts.append(id + QLatin1Char(' ') + parts.join(QLatin1Char(' ')));
    }
    return transcripts;
}

class ImportFeaturesTaskTest : public MorvCoreTest {
protected:
    // A new genome database holding one sequence named chr17 of the length
    // that genes/chr17_two_genes.gene gives it.
    QString chr17Genome() {
        // The counter gives every genome a file of its own within one test.
        const QString path = filePath(QStringLiteral("genome%1.morvdb").arg(genomeCount++));
        GixOpStatusImpl os;
        GixDbiConnection connection = Database::createDatabase(GUrl(path), os);
        EXPECT_TRUE(connection.isOpen()) << os.getError().toStdString();
        // EXPECT_TRUE does not stop the function, so this check keeps a connection that did not
        // open from being used.
        if (connection.isOpen()) {
            GixSequence sequence;
            sequence.name = QStringLiteral("chr17");
            connection.dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
            // The sequence object has to be created first, because its id is needed here. The
            // region is empty, so the 2000 bases are added and replace nothing. Tests rely on that
            // length: a gene ending at 2001 must be refused.
            connection.dbi->getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0), QByteArray(2000, 'N'), os);
        }
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return path;
    }

    QString import(const QString& genomePath, const QString& annotationPath, const QString& alias = QStringLiteral("chr17"),
                   QStringList* warnings = nullptr) {
        return run(new ImportFeaturesTask(GUrl(genomePath), alias, GUrl(annotationPath), false), warnings);
    }

    // The task's error, and its warnings in `warnings` when given.
    QString run(ImportFeaturesTask* task, QStringList* warnings) {
        QObject::connect(task, &Task::si_stateChanged, [task, warnings] {
            if (warnings != nullptr && task->isFinished()) {
                *warnings = task->collectWarnings();
            }
        });
        return tasks.run(task);
    }

    // Through the adapter, so that a ".gz" name is written compressed.
    QString writeThroughAdapter(const QString& name, const QByteArray& content) {
        const QString path = filePath(name);
        GixOpStatusImpl os;
        // The adapter belongs to this function and is destroyed on return, before the caller reads
        // or damages the file.
        std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
        EXPECT_NE(nullptr, writer) << os.getError().toStdString();
        if (writer != nullptr) {
            writer->writeBlock(content.constData(), content.size());
        }
        return path;
    }

    // Gives the raw bytes, so a test can derive a variant of a fixture file, such as a compressed
    // or shortened one. If the file cannot be opened the test fails and the result is empty.
    static QByteArray fixture(const char* name) {
        QFile file(testDataPath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    // A new genome database of the named chromosomes, each of N bases.
    QString genomeOf(const QList<QPair<QString, int>>& chromosomes) {
        const QString path = filePath(QStringLiteral("genome%1.morvdb").arg(genomeCount++));
        GixOpStatusImpl os;
        GixDbiConnection connection = Database::createDatabase(GUrl(path), os);
        EXPECT_TRUE(connection.isOpen()) << os.getError().toStdString();
        // Sequences are created in the order of the list, and one status serves the whole loop and
        // is checked after it.
        for (const auto& [name, length] : chromosomes) {
            GixSequence sequence;
            sequence.name = name;
            connection.dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
            connection.dbi->getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0), QByteArray(length, 'N'), os);
        }
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return path;
    }

    // Without an alias: the file names its chromosomes.
    QString importGenomeWide(const QString& genomePath, const QString& annotationPath, QStringList* warnings = nullptr) {
        return run(new ImportFeaturesTask(GUrl(genomePath), QString(), GUrl(annotationPath), false), warnings);
    }

    // Shared by both genome builders, so their file names cannot clash in one test.
    int genomeCount = 0;
};

// Reaching the end of the input right after a record is the normal end.
TEST_F(ImportFeaturesTaskTest, CompleteFileImportsEveryGeneWithoutError) {
    // Four forms of the same two genes, which must all give exactly the same stored lines. The
    // last one is made by cutting the closing section line off the fixture, so the input ends
    // right after a '~'.
    const std::vector<QString> files = {
        testDataPath(QStringLiteral("genes/chr17_two_genes.gene")),
        testDataPath(QStringLiteral("genes/chr17_two_genes_crlf.gene")),
        writeThroughAdapter(QStringLiteral("two_genes.gene.gz"), fixture("genes/chr17_two_genes.gene")),
        // The last record ended by the input instead of a '>' field.
        writeFile(QStringLiteral("unterminated.gene"),
                  fixture("genes/chr17_two_genes.gene").replace("~\n> last section\n", "~")),
    };
    for (const QString& file : files) {
        const QString genomePath = chr17Genome();
        EXPECT_EQ(QString(), import(genomePath, file)) << file.toStdString();
        EXPECT_EQ(kChr17Genes, storedFeatures(genomePath)) << file.toStdString();
    }
}

TEST_F(ImportFeaturesTaskTest, MissingOrDamagedRecordsAreStillErrors) {
    // The header's first block holds no record start, so the reader resumes
    // after it, right at a '>' field: an empty record before the genes.
    QByteArray leadingEmptyRecord("#chr17 1000 bp\n");
    leadingEmptyRecord += QByteArray(MorvGeneFormatReader::kHeaderBytes - leadingEmptyRecord.size(), '\n');
    leadingEmptyRecord += "> stray section\nGN A ~ LO x + 1..3 1..5 ~ > end\n";
    const QString emptyRecordPath = writeFile(QStringLiteral("empty_record.gene"), leadingEmptyRecord);
    const QString headerOnly = writeFile(QStringLiteral("header_only.gene"), "#chr17 1000 bp\n");
    // Enough distinct records that the cut falls well after the header.
    QByteArray manyGenes("#chr17 1000000 bp\n");
    for (int i = 1; i <= 5000; i++) {
        manyGenes += QStringLiteral("GN G%1 ~ LO x + %2..%3 %1..%4 ~ > section %1\n").arg(i).arg(i + 1).arg(i + 2).arg(i + 9).toLatin1();
    }
    const QString truncated = writeThroughAdapter(QStringLiteral("truncated.gene.gz"), manyGenes);
    ASSERT_TRUE(damageGzipFile(truncated, GzipDamage::Truncated));
    struct Case {
        QString file;
        QString alias;
        QString errorStart;
    };
    const std::vector<Case> cases = {
        {headerOnly, QStringLiteral("chr17"), QStringLiteral("Empty record found! %1").arg(headerOnly)},
        {emptyRecordPath, QStringLiteral("chr17"), QStringLiteral("Empty record found! %1").arg(emptyRecordPath)},
        {truncated, QStringLiteral("chr17"), gzipDamageErrorStart(GzipDamage::Truncated)},
        {testDataPath(QStringLiteral("genes/chr17_two_genes.gene")), QStringLiteral("chrX"),
         QStringLiteral("Failed to find sequence in database: chrX")},
    };
    for (const Case& c : cases) {
        const QString genomePath = chr17Genome();
        const QString error = import(genomePath, c.file, c.alias);
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString() << " / " << c.errorStart.toStdString();
        // Not even the genes read before the damage.
        EXPECT_EQ(QStringList(), storedFeatures(genomePath)) << c.file.toStdString();
    }
}

// The record of the format's description gives the gene, its coding region
// and its exons, all on the gene's strand.
TEST_F(ImportFeaturesTaskTest, ExampleRecordImportsAsWritten) {
    const QString genomePath = chr17Genome();
    const QString file = writeFile(QStringLiteral("brca1.gene"), "#chr17 2000 bp\nGN BRCA1 ~ DE some text ~ LO x - "
                                                                 "100..200 50..300 ~ EB 50,150 ~ EE 80,300 ~ > text\n");
    QStringList warnings;
    EXPECT_EQ(QString(), import(genomePath, file, QStringLiteral("chr17"), &warnings));
    EXPECT_EQ((QStringList{QStringLiteral("chr17 BRCA1 - 50 251 name=BRCA1,note=some text"),
                           QStringLiteral("chr17 BRCA1> - 100 101 name=CDS"), QStringLiteral("chr17 BRCA1> - 150 151 "),
                           QStringLiteral("chr17 BRCA1> - 50 31 ")}),
              storedFeatures(genomePath));
    EXPECT_EQ(QStringList(), warnings);
}

// A file that reads well but does not quite fit its chromosome is stored
// whole, with a warning per kind; genes past the end are counted against the
// chromosome, not the header.
TEST_F(ImportFeaturesTaskTest, GeneFileThatLooksInconsistentIsStoredWithWarnings) {
    const QByteArray good = "GN GOOD ~ LO x + 3..8 2..10 ~ EB 2 ~ EE 10 ~\n> stored with the rest\n";
    const QString goodGene = QStringLiteral("chr17 GOOD + 2 9 name=GOOD");
    struct Case {
        QByteArray content;
        QString alias;
        int storedGenes;
        // %1 is the file.
        QStringList warnings;
    };
    const std::vector<Case> cases = {
        {"#chr17 2001 bp\n" + good, QStringLiteral("chr17"), 1,
         {QStringLiteral("%1, line 1: the header gives a length of 2001 bases, but chromosome chr17 has 2000")}},
        {"#chr17 83257441 bp\n" + good + "GN LATE ~ LO x - 1995..1999 1990..2001 ~\n> x\n", QString(), 2,
         {QStringLiteral("%1, line 1: the header gives a length of 83257441 bases, but chromosome chr17 has 2000"),
          QStringLiteral("1 gene of %1 runs past the end of its chromosome (line 4, gene LATE: 1990..2001 ends past "
                         "base 2000)")}},
        {"#chr17 2000 bp\n" + good + "GN GOOD ~ LO x + 3..8 2..10 ~ EB 2,9 ~ EE 4,11", QStringLiteral("chr17"), 2,
         {QStringLiteral("1 exon of %1 lies outside its gene (line 4, gene GOOD: 9..11 not within 2..10)"),
          QStringLiteral("1 gene of %1 has the name of an earlier one (line 4, gene GOOD): were files run together?")}},
    };
    for (const Case& c : cases) {
        const QString genomePath = chr17Genome();
        const QString file = writeFile(QStringLiteral("chr17.gene"), c.content);
        QStringList warnings;
        const QString error =
            c.alias.isEmpty() ? importGenomeWide(genomePath, file, &warnings) : import(genomePath, file, c.alias, &warnings);
        EXPECT_EQ(QString(), error) << c.content.toStdString();
        const QStringList stored = storedFeatures(genomePath);
        EXPECT_EQ(goodGene, stored.value(0)) << c.content.toStdString();
        EXPECT_EQ(c.storedGenes, std::count_if(stored.cbegin(), stored.cend(), [](const QString& feature) {
                                     return !feature.section(QLatin1Char(' '), 1, 1).endsWith(QLatin1Char('>'));
                                 }))
            << c.content.toStdString();
        QStringList expected;
        for (const QString& warning : c.warnings) {
            expected.append(warning.arg(file));
        }
        EXPECT_EQ(expected, warnings) << c.content.toStdString();
    }
}

// GTF lines of one transcript: the transcript line, then exons and CDS.
QByteArray gtfTranscript(const char* chromosome, const char* id, const char* strand,
                         const QList<QPair<int, int>>& exons, const QPair<int, int>& cds = {0, -1}) {
    // For the id T1 this gives gene G_T1 and gene name N_T1. Distinct prefixes let a test see
    // which attribute ends up in which key: G_T1 is stored as the accession, N_T1 as note and
    // gene.
    const QByteArray attributes = QByteArray("gene_id \"G_") + id + "\"; transcript_id \"" + id + "\"; gene_name \"N_" +
                                  id + "\";";
    QByteArray lines;
    const auto line = [&](const char* type, int start, int end) {
        lines += QByteArray(chromosome) + "\ttest\t" + type + '\t' + QByteArray::number(start) + '\t' +
                 QByteArray::number(end) + "\t.\t" + strand + "\t.\t" + attributes + '\n';
    };
    // Exons are written in the order given, so a caller can pass them unsorted.
    for (const auto& [start, end] : exons) {
        line("exon", start, end);
    }
    // The default range 0..-1 ends before it starts and means no CDS line. A range such as 5..5
    // still counts as one base.
    if (cds.second >= cds.first) {
        line("CDS", cds.first, cds.second);
    }
    return lines;
}

// Each record goes to the chromosome it names, matched as files name
// chromosomes; a transcript of an unknown one is skipped and counted.
TEST_F(ImportFeaturesTaskTest, GenomeWideFileStoresEachTranscriptOnTheChromosomeItNames) {
    const QString genome = genomeOf({{QStringLiteral("chr1"), 1000}, {QStringLiteral("chrM"), 300}});
    const QString gtf = writeFile(QStringLiteral("genes.gtf"),
                                  gtfTranscript("1", "T1", "-", {{500, 600}, {100, 200}}, {150, 550}) +
                                      gtfTranscript("MT", "T2", "+", {{1, 300}}) +
                                      gtfTranscript("chrUn_1", "T3", "+", {{1, 10}}));
    QStringList warnings;
    EXPECT_EQ(QString(), importGenomeWide(genome, gtf, &warnings));
    EXPECT_EQ((QStringList{
                  QStringLiteral("chr1 T1 - 100 501 name=T1,note=N_T1,gene=N_T1,accession=G_T1"),
                  QStringLiteral("chr1 T1> - 100 101 "),
                  // One CDS line across the intron: a segment in each exon.
                  QStringLiteral("chr1 T1> - 150 401 name=CDS,phase=00"),
                  QStringLiteral("chr1 T1> - 500 101 "),
                  QStringLiteral("chrM T2 + 1 300 name=T2,note=N_T2,gene=N_T2,accession=G_T2"),
                  QStringLiteral("chrM T2> + 1 300 "),
              }),
              storedFeatures(genome));
    EXPECT_EQ(QStringList{QStringLiteral("1 transcript of %1 names a chromosome the genome lacks and was skipped: chrUn_1")
                              .arg(gtf)},
              warnings);
}

// What the file says must fit the genome it goes into: nothing of a file
// that does not is stored.
TEST_F(ImportFeaturesTaskTest, GenomeWideFileThatDoesNotFitTheGenomeStoresNothing) {
    const QString pastTheEnd = writeFile(QStringLiteral("past.gtf"), gtfTranscript("chr1", "T1", "+", {{10, 20}}) +
                                                                         gtfTranscript("chr1", "T2", "+", {{900, 1001}}));
    const QString foreign = writeFile(QStringLiteral("foreign.bed"), "scaffold9\t0\t10\tT1\nscaffold7\t5\t20\tT2\n");
    const QString geneFile = writeFile(QStringLiteral("chrZ.gene"), "#chrZ 100 bp\nGN A ~ LO chrZ + 1..3 1..5 ~ > end\n");
    const QString cdsOutside = writeFile(QStringLiteral("cds.gtf"), gtfTranscript("chr1", "T1", "+", {{10, 20}}) +
                                                                       gtfTranscript("chr1", "T3", "+", {{100, 200}}, {300, 400}));
    struct Case {
        QString file;
        QString error;
    };
    const std::vector<Case> cases = {
        {pastTheEnd, QStringLiteral("%1, line 2: T2 ends at 1001, past the end of chromosome chr1 (1000 bases)").arg(pastTheEnd)},
        {foreign, QStringLiteral("No record of %1 names a chromosome of the genome: the file names scaffold9, scaffold7; "
                                 "the genome has chr1")
                      .arg(foreign)},
        {geneFile, QStringLiteral("%1 annotates chromosome chrZ, which the genome lacks").arg(geneFile)},
        // The CDS line that lies outside, not the transcript's first line.
        {cdsOutside,
         QStringLiteral("%1, line 3: the coding region 300..400 of T3 lies outside its exons (100..200)").arg(cdsOutside)},
    };
    for (const Case& c : cases) {
        const QString genome = genomeOf({{QStringLiteral("chr1"), 1000}});
        EXPECT_EQ(c.error, importGenomeWide(genome, c.file));
        EXPECT_EQ(QStringList(), storedFeatures(genome)) << c.file.toStdString();
    }
}

// A gene format file without an alias joins the chromosome its header names.
TEST_F(ImportFeaturesTaskTest, GenomeWideGeneFileGoesToTheChromosomeOfItsHeader) {
    // chr9 comes first and has only 10 bases, too short for these genes, so picking the first
    // chromosome instead of the named one would show.
    const QString genome = genomeOf({{QStringLiteral("chr9"), 10}, {QStringLiteral("chr17"), 2000}});
    EXPECT_EQ(QString(), importGenomeWide(genome, testDataPath(QStringLiteral("genes/chr17_two_genes.gene"))));
    EXPECT_EQ(kChr17Genes, storedFeatures(genome));
}

// A transcript whose later CDS line gives a phase its CDS before do not
// keeps the file's (the annotators trust it), where gffread recomputes it;
// every other phase is gffread's. BED and the gene format start in frame 0
// at the coding region's 5' end.
TEST_F(ImportFeaturesTaskTest, CdsPhasesReadBackAsTheFileGivesThemOrFromFrameZero) {
    const QString fileContra = QStringLiteral("tx.contra 2051..2100:0 2201..2250:0");
    const QString gffreadContra = QStringLiteral("tx.contra 2051..2100:0 2201..2250:1");
    struct Case {
        const char* file;
        // The line of the contradicting phase; 0 for none.
        int contradictionLine;
    };
    const std::vector<Case> cases = {{"annotations/frames.gtf", 18}, {"annotations/frames.gff3", 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString annotation = testDataPath(QLatin1String(c.file));
        const QString genome = genomeOf({{QStringLiteral("chrF"), 4000}});
        QStringList warnings;
        ASSERT_EQ(QString(), importGenomeWide(genome, annotation, &warnings));
        ASSERT_EQ(1, warnings.size());
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("1 transcript of "))) << warnings.first().toStdString();
        EXPECT_TRUE(warnings.first().endsWith(QStringLiteral("the file's phase was kept (line %1)").arg(c.contradictionLine)))
            << warnings.first().toStdString();
        QStringList expected = gffreadPhases({annotation});
        ASSERT_TRUE(expected.contains(gffreadContra));
        expected.replace(expected.indexOf(gffreadContra), fileContra);
        EXPECT_EQ(expected, storedPhases(genome));
        EXPECT_EQ(expected, storedPhases(genome, {151, 1401, 2051, 3201}));
    }

    const QString bed = testDataPath(QStringLiteral("annotations/frames.bed"));
    const QString bedGenome = genomeOf({{QStringLiteral("chrF"), 4000}});
    ASSERT_EQ(QString(), importGenomeWide(bedGenome, bed));
    const QStringList bedPhases = storedPhases(bedGenome);
    EXPECT_EQ(gffreadPhases({QStringLiteral("--in-bed"), bed}), bedPhases);
    EXPECT_EQ((QStringList{QStringLiteral("tx.fwd 151..200:0 301..401:1 501..562:2"),
                           QStringLiteral("tx.part 3201..3250:0 3051..3100:1"),
                           QStringLiteral("tx.rev 1401..1450:0 1201..1301:1 1048..1100:2")}),
              bedPhases);

    const QString geneGenome = genomeOf({{QStringLiteral("chrF"), 4000}});
    ASSERT_EQ(QString(), importGenomeWide(geneGenome, testDataPath(QStringLiteral("genes/frames.gene"))));
    EXPECT_EQ((QStringList{bedPhases.at(0), bedPhases.at(2)}), storedPhases(geneGenome));
}

// GTF's CDS lines leave out the stop codon, which has lines of its own; the
// coding region holds it all the same, as gffread reads it: in the last
// CDS exon, split over two exons, and joined to the CDS lines that make up
// a transcript without exon lines.
TEST_F(ImportFeaturesTaskTest, GtfStopCodonLinesAreCodingAsGffreadReadsThem) {
    const QString annotation = testDataPath(QStringLiteral("annotations/stopcodons.gtf"));
    const QString genome = genomeOf({{QStringLiteral("chrF"), 4000}});
    QStringList warnings;
    ASSERT_EQ(QString(), importGenomeWide(genome, annotation, &warnings));
    EXPECT_EQ(QStringList(), warnings);
    EXPECT_EQ(gffreadPhases({annotation}), storedPhases(genome));
    EXPECT_EQ((QStringList{QStringLiteral("tx.bare 2001..2063:0"), QStringLiteral("tx.fwd 151..200:0 301..354:1"),
                           QStringLiteral("tx.rev 1201..1250:0 1100..1100:1")}),
              storedPhases(genome));
}

// Databases made before phases were kept have no "phase" key: their coding
// regions read in frame 0 from the 5' end, whatever the file said.
TEST_F(ImportFeaturesTaskTest, CodingRegionWithoutStoredPhasesReadsInFrameZero) {
    const QString genome = genomeOf({{QStringLiteral("chrF"), 4000}});
    ASSERT_EQ(QString(), importGenomeWide(genome, testDataPath(QStringLiteral("annotations/frames.gtf"))));
    {
        GixOpStatusImpl os;
        GixDbiConnection connection(GixDbiRef(QStringLiteral("SQLiteDbi"), genome), false, os);
        GixFeatureDbi* features = connection.dbi->getFeatureDbi();
        GixFeatureQuery query;
        query.keyName = QLatin1String(GeneRecordKeys::kPhases);
        std::unique_ptr<GixDbiIterator<GixFeature>> coding = features->getFeatures(query, os);
        QList<GixDataId> ids;
        while (coding != nullptr && coding->hasNext()) {
            ids.append(coding->next().id);
        }
        EXPECT_EQ(4, ids.size());
        for (const GixDataId& id : std::as_const(ids)) {
            features->removeKeysByName(id, QLatin1String(GeneRecordKeys::kPhases), os);
        }
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }
    const QStringList fromFrameZero = {QStringLiteral("tx.contra 2051..2100:0 2201..2250:1"),
                                       QStringLiteral("tx.fwd 151..200:0 301..401:1 501..562:2"),
                                       QStringLiteral("tx.part 3201..3250:0 3051..3100:1"),
                                       QStringLiteral("tx.rev 1401..1450:0 1201..1301:1 1048..1100:2")};
    EXPECT_EQ(fromFrameZero, storedPhases(genome));
    EXPECT_EQ(fromFrameZero, storedPhases(genome, {151, 1401, 2051, 3201}));
}

} // namespace
} // namespace Gix
