/*
 * Runs the morv command line tool on sample and fixture files and checks its exit code, its
 * output, its errors and the files it leaves behind. Each test has a temporary directory of its
 * own; the usual path is create-db for a genome database, create-session for a session on it, then
 * info, variants or genes to read them back. The order matters, since a session refers to its
 * database by path and later commands open it there. Expected values are literal listings, counts
 * known for the samples, or what bcftools and bedtools print for the same data. Exit code 1 stands
 * for a failed run and 2 for a usage error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>

#include <sqlite3.h>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/genefilter.h"
#include "morvrun.h"
#include "support/qtprinters.h"
#include "support/scopeddbiregistry.h"
#include "support/scopedioadapterregistry.h"

namespace {

using Gix::fileBytes;
namespace FilterRunner = Gix::FilterRunner;
using Gix::GeneFilter;
using Gix::GixDbiConnection;
using Gix::GixDbiFactoryIds;
using Gix::GixDbiRef;
using Gix::GixOpStatusImpl;
using Gix::ScopedDbiRegistry;

// The bases of a sample FASTA file of one record: what a SNP's REF must say.
QByteArray sampleBases(const char* name) {
    // Dropping the header and the line ends makes an index here a base offset: the 1-based SNP
    // position 1000 is bases.at(999), and size() is the chromosome's length. A second record would
    // simply be appended to the first, so the offsets hold for one-record files only.
    QByteArray bases;
    for (const QByteArray& line : fileBytes(sample(name)).split('\n')) {
        if (!line.startsWith('>')) {
            bases += line.trimmed();
        }
    }
    return bases;
}

// Gives each test an empty directory that goes, with its contents, when the test object does, also
// after a failed assertion. Tests may therefore reuse names such as demo.morvdb, and may compare a
// listing of the whole directory to show that a run left nothing unexpected.
class MorvToolTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to paths built on a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Only builds the name and creates nothing, so it serves for outputs and for files that are
    // meant not to exist.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Covers three ways to give a chromosome at once: a plain file, a gzipped one and one named by
    // an alias. There is no --force, so the run fails when the output exists, which
    // NeverOverwritesWithoutForce relies on. The result is returned unchecked, so the caller has
    // to look at exitCode before it uses the database.
    MorvRun createDemoDatabase(const QString& output) {
        return runMorv({QStringLiteral("create-db"), output, QStringLiteral("--fasta"), sample("chr1.fa"),
                        QStringLiteral("--fasta"), sample("chr2.fa.gz"), QStringLiteral("--fasta"),
                        QStringLiteral("chr3=") + sample("chr3.fa"), QStringLiteral("--genes"), sample("chr1.gene"),
                        QStringLiteral("--genes"), sample("chr2.gene"), QStringLiteral("--genes"), sample("chr3.gene")},
                       dir.path());
    }

    QTemporaryDir dir;
};

// Pins the tab-separated listings of info. A sequence line holds the name, the length and the
// number of annotated genes; a track line holds the chromosome, the number of SNPs, the track
// name, the source file, the number of samples and the counts by type.
TEST_F(MorvToolTest, CreatesADatabaseAndASessionAndDescribesThem) {
    const MorvRun db = createDemoDatabase(path("demo.morvdb"));
    ASSERT_EQ(0, db.exitCode) << db.err.toStdString();

    // The sequences come in the order of the --fasta options, and chr3 carries the name its alias
    // gave it.
    const MorvRun dbInfo = runMorv({QStringLiteral("info"), path("demo.morvdb")}, dir.path());
    ASSERT_EQ(0, dbInfo.exitCode) << dbInfo.err.toStdString();
    EXPECT_EQ(QStringLiteral("genome database\n"
                             "sequence\tchr1\t60437\t7\n"
                             "sequence\tchr2\t40118\t5\n"
                             "sequence\tchr3\t25003\t5\n"),
              dbInfo.out);

    const MorvRun session = runMorv({QStringLiteral("create-session"), path("demo.morvs"), QStringLiteral("--db"),
                                     path("demo.morvdb"), sample("demo.vcf")},
                                    dir.path());
    ASSERT_EQ(0, session.exitCode) << session.err.toStdString();
    // The same database serves a second session, here from a file whose format is named on the
    // command line instead of being left to the tool.
    const MorvRun simple = runMorv({QStringLiteral("create-session"), path("simple.morvs"), QStringLiteral("--db"),
                                    path("demo.morvdb"), QStringLiteral("--format"), QStringLiteral("simple"),
                                    sample("demo.snp")},
                                   dir.path());
    ASSERT_EQ(0, simple.exitCode) << simple.err.toStdString();

    // The three tracks hold 19 + 14 + 12 = 45 SNPs, the number
    // VariantsListWhatEachFilterLetsThrough expects of the filter "all".
    const MorvRun sessionInfo = runMorv({QStringLiteral("info"), path("demo.morvs")}, dir.path());
    ASSERT_EQ(0, sessionInfo.exitCode) << sessionInfo.err.toStdString();
    // Each track with the file it came from, its samples and its records by type.
    EXPECT_EQ(QStringLiteral("session\n"
                             "genome\t%1\n"
                             "track\tchr1\t19\tinitial_track\t%2\t2\tSNV=19\n"
                             "track\tchr2\t14\tinitial_track\t%2\t2\tSNV=14\n"
                             "track\tchr3\t12\tinitial_track\t%2\t2\tSNV=12\n")
                  .arg(path("demo.morvdb"), sample("demo.vcf")),
              sessionInfo.out);
    // Only the end of the listing is compared. The two lines follow each other directly, so chr2,
    // for which demo.snp gives no track, must not appear between them; the sample count is 0 here,
    // against 2 for the VCF file.
    const MorvRun simpleInfo = runMorv({QStringLiteral("info"), path("simple.morvs")}, dir.path());
    EXPECT_TRUE(simpleInfo.out.endsWith(QStringLiteral("track\tchr1\t13\tinitial_track\t%1\t0\tSNV=13\n"
                                                       "track\tchr3\t10\tinitial_track\t%1\t0\tSNV=10\n")
                                            .arg(sample("demo.snp"))))
        << simpleInfo.out.toStdString();
}

// Results the session stores that still answer the filter asked for are
// listed as stored, through their view; a filter whose stored results
// answer other parameters runs over the imported SNPs.
TEST_F(MorvToolTest, VariantsListStoredResultsThatStillAnswerAsStored) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("demo.morvs"), QStringLiteral("--db"),
                          path("demo.morvdb"), sample("demo.vcf")},
                         dir.path())
                     .exitCode);
    // Uses EXPECT_EQ because the fatal ASSERT macros return without a value and so do not compile
    // in a lambda that returns one. After a failed run the caller gets whatever output there was,
    // and the comparison there fails as well.
    const auto list = [this](const char* filter) {
        const MorvRun run = runMorv(
            {QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("--filter"), QLatin1String(filter)},
            dir.path());
        EXPECT_EQ(0, run.exitCode) << filter << ": " << run.err.toStdString();
        return run.out;
    };
    // Both listings are taken while the session holds no filter results, so they come from the
    // imported SNPs and are the standard for the later runs.
    const QString introns = list("gene:intron");
    const QString exons = list("gene:exon");
    {
        // The block ends the connections before the tool opens the same files and before their
        // bytes are read. Within it the registry comes first, so that it exists when the
        // connections are opened and is destroyed after them.
        ScopedDbiRegistry dbiRegistry;
        GixOpStatusImpl os;
        const QString sqlite = QLatin1String(GixDbiFactoryIds::SQLite);
        GixDbiConnection session(GixDbiRef(sqlite, path("demo.morvs")), false, os);
        GixDbiConnection genome(GixDbiRef(sqlite, path("demo.morvdb")), false, os);
        ASSERT_EQ(QString(), os.getError());
        GeneFilter filter;
        // The results are stored for the location "intron" only; this parameter is what later
        // tells a request they answer from one they do not.
        filter.setParameters({{QLatin1String(GeneFilter::kLocationParameter), QStringLiteral("intron")}});
        FilterRunner::computeResults(filter, session.dbi, genome.dbi, os);
        ASSERT_EQ(QString(), os.getError());
    }
    // Equal output shows that storing results changed no answer. It cannot show which of the two
    // sources the rows came from, which is why the stored copies are marked next.
    EXPECT_EQ(introns, list("gene:intron"));
    // Taken after the results were stored and before the marking, so that the last check of the
    // test can tell that the marking reached the file.
    const QByteArray stored = fileBytes(path("demo.morvs"));
    // Marked where only the stored results can show it.
    sqlite3* handle = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(path("demo.morvs")).constData(), &handle));
    // Only variants in tracks that FilteredVariantTrack lists for the gene filter get the new ID.
    // The imported variants keep theirs, so an ID of "stored" in a listing proves that the row was
    // read from the stored results.
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(handle,
                                      "UPDATE Variant SET publicId = 'stored' WHERE track IN (SELECT track FROM "
                                      "FilteredVariantTrack WHERE CAST(filter AS TEXT) = 'GENE_FILTER')",
                                      nullptr, nullptr, nullptr));
    // An update that matches no row is still SQLITE_OK, so the number of changed rows is checked
    // too.
    EXPECT_LT(0, sqlite3_changes(handle));
    sqlite3_close(handle);
    QStringList ids;
    // mid(1) drops the header row, and section 1 of a row is its public_id.
    for (const QString& line : list("gene:intron").split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
        ids.append(line.section(QLatin1Char('\t'), 1, 1));
    }
    // Every line of the earlier listing ends in a newline, the header's too, so the count less one
    // is the number of rows. The demo samples have 17 intron SNPs: 18 newlines, and a list of 17
    // times "stored".
    EXPECT_EQ(QStringList(introns.count(QLatin1Char('\n')) - 1, QStringLiteral("stored")), ids);
    // The stored results answer "intron", not "exon", so this request has to run over the imported
    // SNPs and gives the IDs as they were before the marking.
    EXPECT_EQ(exons, list("gene:exon"));
    EXPECT_NE(stored, fileBytes(path("demo.morvs")));
}

// Checks the counts of each location filter, the bounds of regions, the refusal of malformed
// filters, and that listing leaves the session file byte for byte as it was.
TEST_F(MorvToolTest, VariantsListWhatEachFilterLetsThrough) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("demo.morvs"), QStringLiteral("--db"),
                          path("demo.morvdb"), sample("demo.vcf")},
                         dir.path())
                     .exitCode);
    // Taken before the first listing and compared after the last, so a write by any of the filters
    // in between would show.
    const QByteArray sessionBefore = fileBytes(path("demo.morvs"));
    // Rows in the column order of the listing: chromosome, public ID, position, reference base and
    // observed base. A dot stands for a SNP without an ID.
    const QString chr1In1000To3000[] = {QStringLiteral("chr1\trsMRV0001\t1200\tC\tT"),
                                        QStringLiteral("chr1\trsMRV0002\t2001\tG\tA"),
                                        QStringLiteral("chr1\t.\t2720\tT\tG")};
    const QString chr3In1000To3000[] = {QStringLiteral("chr3\trsMRV0035\t1201\tT\tG"),
                                        QStringLiteral("chr3\t.\t1800\tA\tT")};
    // The counts of the samples' README; the rows themselves where given.
    struct Case {
        const char* filter;
        int rows;
        // Left empty when the count alone is checked; otherwise the rows must match in order as
        // well.
        QStringList lines;
    };
    // The counts fit together: 32 SNPs in genes and 13 outside make 45, and 11 in coding regions
    // and 7 in UTRs make the 18 in exons. Exons and introns add up to 35, more than 32, because a
    // SNP can lie in an exon of one gene and an intron of another. A region without a chromosome
    // applies to each of them, 3 rows of chr1, 2 of chr3 and none of chr2, and both ends count:
    // 1200-2001 lists the SNPs at 1200 and at 2001.
    const std::vector<Case> cases = {
        {"all", 45, {}},
        {"gene:any", 45, {}},
        {"gene:gene", 32, {}},
        {"gene:exon", 18, {}},
        {"gene:cds", 11, {}},
        {"gene:utr", 7, {}},
        {"gene:intron", 17, {}},
        {"gene:intergenic", 13, {}},
        {"region:1000-3000",
         5,
         {chr1In1000To3000[0], chr1In1000To3000[1], chr1In1000To3000[2], chr3In1000To3000[0], chr3In1000To3000[1]}},
        {"region:chr3:1000-3000", 2, {chr3In1000To3000[0], chr3In1000To3000[1]}},
        {"region:chr1:1200-2001", 2, {chr1In1000To3000[0], chr1In1000To3000[1]}},
        {"region:chr2:1000-3000", 0, {}},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv(
            {QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("--filter"), QLatin1String(c.filter)}, dir.path());
        ASSERT_EQ(0, run.exitCode) << c.filter << ": " << run.err.toStdString();
        // Skipping empty parts drops the one after the final newline. Once takeFirst() has removed
        // the header, the size of the list is the number of rows.
        QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(QStringLiteral("chromosome\tpublic_id\tposition\tref\tobserved"), lines.takeFirst());
        EXPECT_EQ(c.rows, lines.size()) << c.filter;
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(c.lines, lines) << c.filter;
        }
    }
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of two
    // session files.
    EXPECT_TRUE(fileBytes(path("demo.morvs")) == sessionBefore) << "the session file changed";
    // A location's label is the GUI's: the command line takes its word.
    for (const char* badFilter :
         {"gene:nearby", "gene:Intron", "region::1000-3000", "region:chr1:1000", "region:chr1:"}) {
        // These are faults of the command line, found in the words themselves: an unknown
        // location, one in the wrong case, an empty chromosome name, a range without an end and a
        // chromosome without a range. Hence exit code 2.
        const MorvRun bad = runMorv(
            {QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("--filter"), QLatin1String(badFilter)},
            dir.path());
        EXPECT_EQ(2, bad.exitCode) << badFilter;
    }
    // The command line is well formed here and the file is at fault, a genome database where a
    // session is expected, so the exit code is 1.
    const MorvRun notSession = runMorv({QStringLiteral("variants"), path("demo.morvdb")}, dir.path());
    EXPECT_EQ(1, notSession.exitCode);
    EXPECT_TRUE(notSession.err.startsWith(QStringLiteral("morv: error: Not a valid Morv-session file: "))) << notSession.err.toStdString();
}

// The genome database rebuilt under its path: with the same chromosomes in
// another order every command answers as before, each SNP on its own
// chromosome; with other chromosomes every command refuses the session.
TEST_F(MorvToolTest, SessionsFollowARebuiltDatabaseByNameOrRefuseIt) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("demo.morvs"), QStringLiteral("--db"),
                          path("demo.morvdb"), sample("demo.vcf")},
                         dir.path())
                     .exitCode);
    // One command for each way of reading a session: its description, all SNPs, a gene filter,
    // which needs the annotation of the rebuilt database, and a region that spans the whole of
    // chr2, 40118 bases.
    const QList<QStringList> commands = {
        {QStringLiteral("info"), path("demo.morvs")},
        {QStringLiteral("variants"), path("demo.morvs")},
        {QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("--filter"), QStringLiteral("gene:intron")},
        {QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("--filter"),
         QStringLiteral("region:chr2:1-40118")},
    };
    // Holds the outputs at the same indexes as commands, which the loop after the first rebuild
    // uses to pair them.
    QStringList before;
    for (const QStringList& command : commands) {
        const MorvRun run = runMorv(command, dir.path());
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        before.append(run.out);
    }
    // Makes sure that the region really lists SNPs of chr2, since two empty listings would compare
    // equal after the rebuild.
    ASSERT_TRUE(before.at(3).contains(QStringLiteral("\nchr2\t"))) << before.at(3).toStdString();

    // create-db refuses an existing output without --force, so the old database goes first. The
    // new one takes the same path, under which the session looks for it.
    ASSERT_TRUE(QFile::remove(path("demo.morvdb")));
    // chr1 and chr3 change places while chr2 stays second. A session that followed its chromosomes
    // by their place in the database would now show the SNPs of chr1 on chr3 and the other way
    // round.
    const MorvRun reordered =
        runMorv({QStringLiteral("create-db"), path("demo.morvdb"), QStringLiteral("--fasta"),
                 QStringLiteral("chr3=") + sample("chr3.fa"), QStringLiteral("--fasta"), sample("chr2.fa.gz"),
                 QStringLiteral("--fasta"), sample("chr1.fa"), QStringLiteral("--genes"), sample("chr3.gene"),
                 QStringLiteral("--genes"), sample("chr2.gene"), QStringLiteral("--genes"), sample("chr1.gene")},
                dir.path());
    ASSERT_EQ(0, reordered.exitCode) << reordered.err.toStdString();
    for (int i = 0; i < commands.size(); i++) {
        const MorvRun run = runMorv(commands.at(i), dir.path());
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_EQ(before.at(i), run.out) << commands.at(i).join(QLatin1Char(' ')).toStdString();
    }

    ASSERT_TRUE(QFile::remove(path("demo.morvdb")));
    // The bases of chr1 and chr3 are there, but under the names chrA and chrB, so no chromosome of
    // the session can be found by name.
    const MorvRun other = runMorv({QStringLiteral("create-db"), path("demo.morvdb"), QStringLiteral("--fasta"),
                                   QStringLiteral("chrA=") + sample("chr1.fa"), QStringLiteral("--fasta"),
                                   QStringLiteral("chrB=") + sample("chr3.fa")},
                                  dir.path());
    ASSERT_EQ(0, other.exitCode) << other.err.toStdString();
    for (const QStringList& command : commands) {
        const MorvRun run = runMorv(command, dir.path());
        EXPECT_EQ(1, run.exitCode) << command.join(QLatin1Char(' ')).toStdString();
        // The message names chr1, the first chromosome of the session that the database lacks.
        // Both paths go into one arg() call, which fills the places in one pass, so a percent sign
        // in the first path cannot be taken for the second place.
        EXPECT_EQ(QStringLiteral("morv: error: The session %1 does not match the genome database %2: it has no "
                                 "chromosome chr1\n")
                      .arg(path("demo.morvs"), path("demo.morvdb")),
                  run.err);
        // Nothing may reach standard output before the mismatch is found, not even a header row.
        EXPECT_EQ(QString(), run.out);
    }
}

// Checks the answer at a base that lies in two genes at once, in the intron of one gene, and just
// behind a gene's last base.
TEST_F(MorvToolTest, GenesAtAPositionTellExonFromIntron) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    struct Case {
        const char* chromosome;
        // Kept as text, since it is passed to the tool as an argument just as it stands.
        const char* position;
        QStringList genes;
    };
    // A gene covers start to start + length - 1. MRV1C runs from 20001 to 28000 and MRV1D from
    // 26001 to 33000, so 26300 is in both, and each tells exon or intron for itself. MRV1A starts
    // at 2001 and is 7800 long, so its last base is 9800 and position 9801 lists no gene.
    const std::vector<Case> cases = {
        {"chr1", "26300",
         {QStringLiteral("MRV1C\tMRVG103\tsynthetic demo receptor C\t20001\t8000\t6\texon\texon 5 of 6, coding region"),
          QStringLiteral("MRV1D\tMRVG104\tsynthetic demo antisense partner D\t26001\t7000\t4\tintron\tintron 3 of 3")}},
        {"chr1", "2720",
         {QStringLiteral("MRV1A\tMRVG101\tsynthetic demo transporter A\t2001\t7800\t7\tintron\tintron 1 of 6")}},
        // One past the end of a gene is outside it.
        {"chr1", "9801", {}},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv({QStringLiteral("genes"), path("demo.morvdb"), QLatin1String(c.chromosome),
                                     QLatin1String(c.position)},
                                    dir.path());
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(QStringLiteral("name\taccession\tnote\tstart\tlength\texons\tat_position\tlocation"), lines.takeFirst());
        // A position outside every gene still gives the header row, and after it an empty list.
        EXPECT_EQ(c.genes, lines) << c.position;
    }
    // A chromosome the database does not have is a failed lookup, with exit code 1, and not a
    // usage error.
    const MorvRun unknown =
        runMorv({QStringLiteral("genes"), path("demo.morvdb"), QStringLiteral("chr9"), QStringLiteral("1")}, dir.path());
    EXPECT_EQ(1, unknown.exitCode);
}

// A GTF exon line given twice, as some tools write them, counted twice would
// make the last exon "exon 3 of 3"; the transcript line's overhang would be
// "outside the exons" here and intron to the filters.
TEST_F(MorvToolTest, GenesCountAnExonGivenTwiceOnceAndSpanTheExons) {
    // The file is closed, and its buffer written out, when the lambda returns; the tool started
    // afterwards therefore reads the whole content.
    const auto write = [this](const char* name, const QByteArray& content) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // 4 x 300 bases make a chromosome of 1200, long enough for the transcript line, which ends at
    // 1000.
    write("chr1.fa", ">chr1\n" + QByteArray("ACGT").repeated(300) + '\n');
    // The columns from the score on, the same for each line, so that the four lines differ in type
    // and range only.
    const QByteArray attributes = "\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\"; gene_name \"A\";\n";
    // The transcript line says 101 to 1000, while the exons are 201 to 300 and, twice, 601 to 700.
    // The gene must come out as what the exons span, 201 to 700: a start of 201 and a length of
    // 500.
    write("genes.gtf", "chr1\tsrc\ttranscript\t101\t1000" + attributes + "chr1\tsrc\texon\t201\t300" + attributes +
                           "chr1\tsrc\texon\t601\t700" + attributes + "chr1\tsrc\texon\t601\t700" + attributes);
    const MorvRun db = runMorv({QStringLiteral("create-db"), path("genes.morvdb"), QStringLiteral("--fasta"),
                                path("chr1.fa"), QStringLiteral("--genes"), path("genes.gtf")},
                               dir.path());
    ASSERT_EQ(0, db.exitCode) << db.err.toStdString();
    struct Case {
        const char* position;
        QString gene;
    };
    // 650 lies in the repeated exon, which must be number 2 of 2. 450 lies between the two exons,
    // in the only intron. 150 lies within the transcript line but before the first exon, so no
    // gene is listed there.
    const std::vector<Case> cases = {
        {"650", QStringLiteral("T1\tG1\tA\t201\t500\t2\texon\texon 2 of 2, non-coding")},
        {"450", QStringLiteral("T1\tG1\tA\t201\t500\t2\tintron\tintron 1 of 1")},
        {"150", QString()},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv(
            {QStringLiteral("genes"), path("genes.morvdb"), QStringLiteral("chr1"), QLatin1String(c.position)}, dir.path());
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        lines.removeFirst();
        EXPECT_EQ(c.gene.isEmpty() ? QStringList() : QStringList{c.gene}, lines) << c.position;
    }
}

// Shows that an existing file survives a creation without --force, whatever it holds, and that
// --force replaces it even when it is no database.
TEST_F(MorvToolTest, NeverOverwritesWithoutForce) {
    QFile existing(path("taken.morvdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("user data");
    // Closing writes the buffer out; until then the file on disk could still be empty when the
    // tool looks at it.
    existing.close();

    const MorvRun refused = createDemoDatabase(path("taken.morvdb"));
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("morv: error: "))) << refused.err.toStdString();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    // The run has to refuse without touching the file, so its content is compared and not merely
    // its existence.
    EXPECT_EQ(QByteArray("user data"), existing.readAll());
    existing.close();

    const MorvRun forced = runMorv({QStringLiteral("create-db"), path("taken.morvdb"), QStringLiteral("--fasta"),
                                    sample("chr3.fa"), QStringLiteral("--force")},
                                   dir.path());
    EXPECT_EQ(0, forced.exitCode) << forced.err.toStdString();
}

// The hostile-file corpus through the tool: a forced run that fails keeps
// the file it was to replace, and no run leaves a half-made file behind.
TEST_F(MorvToolTest, FailedCreationsKeepTheOldFileAndLeaveNoOther) {
    ASSERT_EQ(0, createDemoDatabase(path("old.morvdb")).exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("old.morvs"), QStringLiteral("--db"),
                          path("old.morvdb"), sample("demo.vcf")},
                         dir.path())
                     .exitCode);
    // Hidden files are listed too, so a part file with a leading dot would count as left behind.
    // The same filters are used after each run, which makes the two lists comparable.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The content of each file before the failing runs. An unchanged list of names alone would not
    // show a file that was emptied or rewritten under its name.
    QHash<QString, QByteArray> before;
    for (const QString& file : files) {
        before.insert(file, fileBytes(dir.filePath(file)));
    }
    const auto bad = [](const char* name) { return Gix::testDataPath(QStringLiteral("bad/") + QLatin1String(name)); };
    const QString force = QStringLiteral("--force");
    struct Case {
        QStringList arguments;
        QString error;
    };
    // Two cases force the replacement of an existing output and two name a new one, for a database
    // and a session each. The faults lie in different inputs: compressed data that ends early, an
    // empty gene file, a VCF position that is no number, and a genome database that is an SQLite
    // file of another kind.
    const std::vector<Case> cases = {
        {{QStringLiteral("create-db"), path("old.morvdb"), QStringLiteral("--fasta"),
          QStringLiteral("chr1=") + bad("truncated.fa.gz"), force},
         QStringLiteral("Unexpected end of compressed data in %1: the file is truncated")
             .arg(bad("truncated.fa.gz"))},
        {{QStringLiteral("create-db"), path("new.morvdb"), QStringLiteral("--fasta"),
          QStringLiteral("chr1=") + sample("chr1.fa"), QStringLiteral("--genes"), bad("empty.gene")},
         QStringLiteral("Failed to read file: %1").arg(bad("empty.gene"))},
        {{QStringLiteral("create-session"), path("old.morvs"), QStringLiteral("--db"), path("old.morvdb"),
          bad("nonnumeric_position.vcf"), force},
         QStringLiteral("%1, line 5: Invalid position: 12x (a whole number is expected)")
             .arg(bad("nonnumeric_position.vcf"))},
        {{QStringLiteral("create-session"), path("new.morvs"), QStringLiteral("--db"), bad("foreign.sqlite"),
          sample("demo.vcf")},
         QStringLiteral("Not a Morv SQLite database: %1").arg(bad("foreign.sqlite"))},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(1, run.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // The whole of standard error is compared, so the run may print neither a second message
        // nor a warning beside the error.
        EXPECT_EQ(QStringLiteral("morv: error: ") + c.error + QLatin1Char('\n'), run.err);
        // Checked within the loop, so that a file left behind is reported for the command that
        // left it.
        EXPECT_EQ(files, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            << c.arguments.join(QLatin1Char(' ')).toStdString();
        for (const QString& file : files) {
            EXPECT_TRUE(fileBytes(dir.filePath(file)) == before.value(file)) << file.toStdString() << " changed";
        }
    }
}

// Sorts faults by exit code: what can be told from the arguments alone gives 2, what shows only in
// a file or in its absence gives 1.
TEST_F(MorvToolTest, FailuresExitOneAndUsageErrorsTwo) {
    struct Case {
        QStringList arguments;
        int exitCode;
        // Only the beginning is compared, since the usage text may follow the message.
        QString errStart;
    };
    // Several cases name the same output x.morvdb. None of them may create it, so none can stumble
    // over the file of another. An alias is split from its file at the equals sign, and either
    // half being empty is a usage error, whereas a file that does not exist is a failure of the
    // run.
    const std::vector<Case> cases = {
        {{}, 2, QStringLiteral("morv: no command given\nusage: morv ")},
        {{QStringLiteral("frobnicate")}, 2, QStringLiteral("morv: unknown command frobnicate\nusage: morv ")},
        {{QStringLiteral("create-db"), path("x.morvdb")}, 2, QStringLiteral("morv: create-db needs")},
        {{QStringLiteral("create-db"), path("x.morvdb"), QStringLiteral("--fasta"), sample("chr1.fa"),
          QStringLiteral("--genes"), sample("chr2.gene")},
         1,
         QStringLiteral("morv: error: %1 annotates chromosome chr2, which the genome lacks")
             .arg(sample("chr2.gene"))},
        {{QStringLiteral("create-db"), path("x.morvdb"), QStringLiteral("--fasta"), QStringLiteral("=chr1.fa")},
         2, QStringLiteral("morv: --fasta =chr1.fa: the alias before '=' is empty\nusage: morv ")},
        {{QStringLiteral("create-db"), path("x.morvdb"), QStringLiteral("--fasta"), QStringLiteral("chr1=")},
         2, QStringLiteral("morv: --fasta chr1=: no FASTA file is named\nusage: morv ")},
        {{QStringLiteral("create-db"), path("x.morvdb"), QStringLiteral("--fasta"), sample("chr1.fa"),
          QStringLiteral("--genes"), path("missing.gtf")},
         1, QStringLiteral("morv: error: No such file: %1").arg(path("missing.gtf"))},
        {{QStringLiteral("create-session"), path("y.morvs"), QStringLiteral("--db"), path("y.morvs"), sample("demo.vcf")},
         2, QStringLiteral("morv: the session file and the genome database are the same file")},
        {{QStringLiteral("info"), path("missing.morvdb")}, 1, QStringLiteral("morv: error: ")},
        {{QStringLiteral("info"), sample("demo.vcf")}, 1, QStringLiteral("morv: error: ")},
        {{QStringLiteral("create-db"), path("z.morvdb"), QStringLiteral("--fasta"), path("no-such.fa")}, 1,
         QStringLiteral("morv: error: ")},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(c.exitCode, run.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.startsWith(c.errStart)) << run.err.toStdString();
    }
}

// What a user meets with a wrong input: each fails with an error naming the
// file (and the line), exits 1 and leaves no database behind.
TEST_F(MorvToolTest, BadInputsNameTheFileAndLeaveNoDatabase) {
    // The inputs go into a directory of their own, so that "in" is the only entry of the test
    // directory and anything beside it was left by a run.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("in")));
    // Returns the full path, which the command lines and the expected messages both use. The file
    // is closed as the lambda returns.
    const auto input = [this](const char* name, const QByteArray& content) {
        const QString file = dir.filePath(QStringLiteral("in/") + QLatin1String(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return file;
    };
    // 10 + 7 = 17 bases, the length that the headers of the two gene files below give, so that no
    // length warning joins the errors they are there for.
    const QString chr1 = input("chr1.fa", ">chr1\nACGTACGTAC\nGGCCAAT\n");
    const QString noHeader = input("no_header.fa", "ACGTACGTAC\n>chr1\nGGCCAAT\n");
    const QString numbered = input("numbered.fa", ">chr1\n     1 ACGTACGTAC\n");
    // A file with a single record names its chromosome after the file name up to the first dot,
    // not after the record. Both of these files therefore become Homo_sapiens, though their
    // records are called 1 and 3.
    const QString first = input("Homo_sapiens.GRCh38.dna.chromosome.1.fa", ">1\nACGT\n");
    const QString third = input("Homo_sapiens.GRCh38.dna.chromosome.3.fa", ">3\nGGCC\n");
    // Gene B stands on the third line and has no LO field; gene A before it is complete, so the
    // error must name the line and the gene that is at fault.
    const QString noLocation = input("no_location.gene", "#chr1 17 bp\nGN A ~ LO x + 3..8 2..10 ~ > x\nGN B ~ DE d ~ > x\n");
    const QString other = input("chr9.gene", "#chr9 17 bp\nGN A ~ LO x + 3..8 2..10 ~ > x\n");
    // Never created; the path is built only to be named on the command line and in the error.
    const QString missing = path("in/missing.fa");
    const QString out = path("out.morvdb");
    // The cause alone: the steps it failed in are for --verbose.
    const auto genesFailed = [](const QString& file, const QString& error) {
        return QStringLiteral("%1, line %2").arg(file, error);
    };
    const QString db = QStringLiteral("create-db");
    const QString fasta = QStringLiteral("--fasta");
    const QString genes = QStringLiteral("--genes");
    struct Case {
        QStringList arguments;
        QString error;
    };
    // The cases of a doubled chromosome name give both files, the later one first. Where chr1.fa
    // is given twice, the two are the same path, and a single argument fills both places.
    const std::vector<Case> cases = {
        {{db, out, fasta, missing}, QStringLiteral("No such file: %1").arg(missing)},
        {{db, out, fasta, noHeader},
         QStringLiteral("%1, line 1: Expected a FASTA header line starting with '>'").arg(noHeader)},
        {{db, out, fasta, numbered},
         QStringLiteral("%1, line 2: Invalid character '1' in sequence data (expected letters, '*' or '-')")
                         .arg(numbered)},
        {{db, out, fasta, first, fasta, third},
         QStringLiteral("%1: a second chromosome named Homo_sapiens (the first came from %2); chromosome "
                                    "names must be unique: give one of the files another name with ALIAS=FILE")
                         .arg(third, first)},
        {{db, out, fasta, chr1, fasta, chr1},
         QStringLiteral("%1: a second chromosome named chr1 (the first came from %1); chromosome names "
                                    "must be unique: give one of the files another name with ALIAS=FILE")
                         .arg(chr1)},
        {{db, out, fasta, chr1, genes, noLocation},
         genesFailed(noLocation, QStringLiteral("3: gene B: the record has no location (LO field), so no region to store"))},
        {{db, out, fasta, chr1, genes, other},
         QStringLiteral("%1 annotates chromosome chr9, which the genome lacks")
             .arg(other)},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(1, run.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QStringLiteral("morv: error: ") + c.error + QLatin1Char('\n'), run.err);
        // Lists files, directories and hidden entries alike, so neither the database nor a
        // temporary file or directory may stay.
        EXPECT_EQ(QStringList{QStringLiteral("in")}, QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Made only now, because the loop above expects the directory to hold nothing but "in".
    ASSERT_EQ(0, runMorv({db, path("good.morvdb"), fasta, chr1}, dir.path()).exitCode);
    const QString missingSnps = path("in/missing.vcf");
    const MorvRun session = runMorv(
        {QStringLiteral("create-session"), path("s.morvs"), QStringLiteral("--db"), path("good.morvdb"), missingSnps},
        dir.path());
    EXPECT_EQ(1, session.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: No such file: %1\n").arg(missingSnps),
              session.err);
    // The genome database is good and only the SNP file is absent; the session must not be left
    // half made.
    EXPECT_FALSE(QFile::exists(path("s.morvs")));
}

// A gene file that reads well but does not quite fit its chromosome makes
// the database, with every gene, and says what looked wrong on stderr.
TEST_F(MorvToolTest, AGeneFileThatLooksInconsistentMakesTheDatabaseWithWarnings) {
    // The file is closed when the lambda returns, before the tool is started.
    const auto input = [this](const char* name, const QByteArray& content) {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path(name);
    };
    // Again 17 bases: the 99 given by the header of the gene file contradicts this, while both
    // genes still lie within the chromosome.
    const QString chr1 = input("chr1.fa", ">chr1\nACGTACGTAC\nGGCCAAT\n");
    // The length of another assembly, a coding region outside its gene, and
    // a last record ended by the file.
    const QString genes = input("chr1.gene", "#chr1 99 bp\nGN A ~ LO x + 1..9 2..10 ~ > x\n"
                                             "GN B ~ LO x - 12..14 11..16 ~ EB 11 ~ EE 16");
    const MorvRun created = runMorv({QStringLiteral("create-db"), path("genes.morvdb"), QStringLiteral("--fasta"), chr1,
                                     QStringLiteral("--genes"), genes},
                                    dir.path());
    // Inconsistencies alone do not fail the run: the exit code is 0 although standard error holds
    // two lines.
    EXPECT_EQ(0, created.exitCode);
    EXPECT_EQ(QStringLiteral("morv: warning: %1, line 1: the header gives a length of 99 bases, but chromosome chr1 has 17\n"
                             "morv: warning: 1 coding region of %1 lies outside its gene (line 2, gene A: 1..9 not "
                             "within 2..10)\n")
                  .arg(genes),
              created.err);
    // Position 13 lies in gene B, so the listing shows that the record cut short by the end of the
    // file was stored all the same.
    const MorvRun listed = runMorv(
        {QStringLiteral("genes"), path("genes.morvdb"), QStringLiteral("chr1"), QStringLiteral("13")}, dir.path());
    ASSERT_EQ(0, listed.exitCode) << listed.err.toStdString();
    // The two empty columns are the accession and the note, which the record does not give; 11 and
    // 6 are the start and the length, 16 - 11 + 1.
    EXPECT_TRUE(listed.out.contains(QStringLiteral("\nB\t\t\t11\t6\t1\texon\t"))) << listed.out.toStdString();
}

// A write that fails (the disk full, here a file size limit) is the output
// file's failure, not the input's, for a database as for a session.
TEST_F(MorvToolTest, AFailedWriteNamesTheOutputFile) {
    // The genome and the SNP file are made large enough for both outputs to outgrow the limit set
    // below. They are written and read without that limit, so only the run under test can meet it.
    QFile fasta(path("big.fa"));
    ASSERT_TRUE(fasta.open(QIODevice::WriteOnly));
    fasta.write(">big\n");
    for (int line = 0; line < 20000; line++) {
        // 20000 lines of 60 bases make 1200000. Each line repeats one base, and the base changes
        // from line to line in the order A, C, G, T.
        fasta.write(QByteArray(60, "ACGT"[line % 4]) + '\n');
    }
    fasta.close();
    QFile vcf(path("big.vcf"));
    ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
    vcf.write("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    for (int i = 0; i < 20000; i++) {
        // SNP i stands on the first base of line i: position 1 for i = 0, 61 for i = 1, and
        // 1199941 for the last. Its REF is picked by the same i % 4 as the line, so it agrees with
        // the genome and the import cannot fail over the references.
        vcf.write("big\t" + QByteArray::number(1 + i * 60) + "\trs" + QByteArray::number(i) + '\t' +
                  QByteArray(1, "ACGT"[i % 4]) + "\tG\t50\tPASS\t.\n");
    }
    vcf.close();
    // The session case needs a complete genome database, so this one is made before any limit
    // applies.
    ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), path("genome.morvdb"), QStringLiteral("--fasta"), path("big.fa")},
                         dir.path())
                     .exitCode);
    struct Case {
        QString out;
        QString command;
    };
    // "$1" is filled by the shell with the output path, which is absolute; the other files are
    // named relative to the working directory.
    const std::vector<Case> cases = {
        {path("full.morvdb"), QStringLiteral("create-db \"$1\" --fasta big.fa")},
        {path("full.morvs"), QStringLiteral("create-session \"$1\" --db genome.morvdb --format vcf big.vcf")},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // bash's ulimit counts KiB; without the trap SIGXFSZ would end the run.
        process.start(QStringLiteral("bash"),
                      {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 200; exec \"$0\" ") + c.command,
                       QStringLiteral(MORV_PATH), c.out});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
        EXPECT_EQ(1, process.exitCode());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(err.startsWith(QStringLiteral("morv: error: "))) << err.toStdString();
        // The path right after "error:" must be the output's; a message that began with big.fa or
        // big.vcf would blame the input.
        EXPECT_TRUE(err.startsWith(QStringLiteral("morv: error: %1: ").arg(c.out))) << err.toStdString();
        // Sorted by name to match the literal list. Neither full.morvdb nor full.morvs may appear,
        // nor any part file, hidden or not.
        EXPECT_EQ((QStringList{QStringLiteral("big.fa"), QStringLiteral("big.vcf"), QStringLiteral("genome.morvdb")}),
                  QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name));
    }
}

// The lines of a `morv variants` listing as "chromosome<TAB>position".
QStringList listedPositions(const MorvRun& run) {
    // The row "chr1 rsMRV0001 1200 C T" becomes "chr1 1200", with a tab between the two. Counting
    // from 1 skips the header, and value() gives an empty string for a column that is not there,
    // so a malformed row shows up as a difference and not as a crash.
    QStringList positions;
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); i++) {
        const QStringList columns = lines.at(i).split(QLatin1Char('\t'));
        positions.append(columns.value(0) + QLatin1Char('\t') + columns.value(2));
    }
    return positions;
}

// bedtools answers each gene filter's question from the same transcripts
// as plain intervals: the exons, the transcripts, the gaps between each
// transcript's own exons, and each transcript's exons cut to its coding
// region or less it; -v against the transcripts for the SNPs in none.
TEST_F(MorvToolTest, GeneFiltersAgreeWithBedtoolsForEveryAnnotationFormat) {
    const QString bedtools = QStandardPaths::findExecutable(QStringLiteral("bedtools"));
    // Fails the test instead of skipping it, so a machine without the tool cannot pass unnoticed.
    ASSERT_FALSE(bedtools.isEmpty()) << "bedtools is missing: tools/ensure-packages.sh installs it";
    const auto oracle = [](const char* name) { return Gix::testDataPath(QStringLiteral("oracle/") + QLatin1String(name)); };
    struct Filter {
        const char* morvFilter;
        // -u prints a SNP once if it overlaps at least one interval, however many there are; -v
        // prints it if it overlaps none.
        const char* bedtoolsMode;
        const char* bed;
    };
    // Each filter with the intervals that answer the same question. Intergenic has no file of its
    // own: it is the opposite of being in a transcript, hence the same intervals with -v.
    const std::vector<Filter> filters = {{"gene:exon", "-u", "exons.bed"},
                                         {"gene:gene", "-u", "transcripts.bed"},
                                         {"gene:cds", "-u", "cds.bed"},
                                         {"gene:utr", "-u", "utr.bed"},
                                         {"gene:intron", "-u", "introns.bed"},
                                         {"gene:intergenic", "-v", "transcripts.bed"}};
    // The answers of bedtools depend on the SNPs and the intervals only, so they are computed once
    // and then hold for all three annotation formats.
    QHash<QString, QStringList> expected;
    for (const Filter& filter : filters) {
        QProcess process;
        process.start(bedtools, {QStringLiteral("intersect"), QLatin1String(filter.bedtoolsMode), QStringLiteral("-a"),
                                 oracle("snps.vcf"), QStringLiteral("-b"), oracle(filter.bed)});
        ASSERT_TRUE(process.waitForFinished(60000));
        QStringList positions;
        for (const QString& line : QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                // The first two columns of a VCF line are the chromosome and the position, joined
                // by a tab as listedPositions() gives them.
                positions.append(line.section(QLatin1Char('\t'), 0, 1));
            }
        }
        // An empty answer, as from a bedtools run that failed, could otherwise agree with an empty
        // listing and prove nothing.
        ASSERT_FALSE(positions.isEmpty()) << filter.morvFilter;
        expected.insert(QLatin1String(filter.morvFilter), positions);
    }
    // The fixture's faults, mended and each told once: exons given twice or
    // overlapping, transcript and mRNA lines reaching beyond their exons,
    // and in the GFF3 CDS phases of 0 throughout (those gffread rewrites).
    struct Annotation {
        const char* file;
        // The complete lines expected on standard error, in the order the tool prints them.
        QStringList warnings;
    };
    // The path goes in with arg(), so the same fixture name gives both the file that is imported
    // and the one that the warning must name.
    const auto warning = [&](const char* file, const char* text) {
        return QStringLiteral("morv: warning: ") + QString::fromLatin1(text).arg(oracle(file));
    };
    const std::vector<Annotation> annotations = {
        {"annotation.gtf",
         {warning("annotation.gtf", "29 transcripts of %1 have exons that overlap or repeat, which were merged "
                                    "(first: line 577)"),
          warning("annotation.gtf", "18 transcripts of %1 reach beyond their exons and were cut to span them "
                                    "(first: line 467)")}},
        {"annotation.gff3",
         {warning("annotation.gff3", "28 transcripts of %1 have exons that overlap or repeat, which were merged "
                                     "(first: line 156)"),
          warning("annotation.gff3", "18 transcripts of %1 reach beyond their exons and were cut to span them "
                                     "(first: line 25)"),
          warning("annotation.gff3", "57 transcripts of %1 have CDS phases that the lengths of the CDS before them "
                                     "do not give; the file's phases were kept (first: line 155)")}},
        {"annotation.bed",
         {warning("annotation.bed", "29 transcripts of %1 have blocks that overlap, which were merged "
                                    "(first: line 4)")}},
    };
    for (const Annotation& annotation : annotations) {
        // Adds the annotation's name to each failure below, which the filter name alone would not
        // tell.
        SCOPED_TRACE(annotation.file);
        // Names such as annotation.gtf.morvdb keep the three databases apart; a shared name would
        // be refused as an existing output in the second round.
        const QString genome = dir.filePath(QLatin1String(annotation.file) + QStringLiteral(".morvdb"));
        const QString session = dir.filePath(QLatin1String(annotation.file) + QStringLiteral(".morvs"));
        const MorvRun db = runMorv({QStringLiteral("create-db"), genome, QStringLiteral("--fasta"), oracle("genome.fa"),
                                    QStringLiteral("--genes"), oracle(annotation.file)},
                                   dir.path());
        ASSERT_EQ(0, db.exitCode) << db.err.toStdString();
        // Comparing whole lists also rules out warnings beyond the expected ones and a warning
        // told twice.
        EXPECT_EQ(annotation.warnings, db.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        const MorvRun created = runMorv({QStringLiteral("create-session"), session, QStringLiteral("--db"), genome,
                                         oracle("snps.vcf")},
                                        dir.path());
        ASSERT_EQ(0, created.exitCode) << created.err.toStdString();
        for (const Filter& filter : filters) {
            const MorvRun run = runMorv(
                {QStringLiteral("variants"), session, QStringLiteral("--filter"), QLatin1String(filter.morvFilter)},
                dir.path());
            ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
            // The order is compared too: bedtools prints the SNPs in the order of snps.vcf, and
            // the listing has to do the same.
            EXPECT_EQ(expected.value(QLatin1String(filter.morvFilter)), listedPositions(run)) << filter.morvFilter;
        }
    }
}

// The exports are read by the standard tools as Morv reads its session:
// bcftools takes the VCF unchanged and a session made from it lists the same
// SNPs; bedtools puts the BED records in the exons Morv puts them in.
TEST_F(MorvToolTest, VcfAndBedExportsAreReadByTheStandardToolsAsMorvReadsThem) {
    const QString bcftools = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
    const QString bedtools = QStandardPaths::findExecutable(QStringLiteral("bedtools"));
    ASSERT_FALSE(bcftools.isEmpty() || bedtools.isEmpty()) << "tools/ensure-packages.sh installs bcftools and bedtools";
    const auto oracle = [](const char* name) { return Gix::testDataPath(QStringLiteral("oracle/") + QLatin1String(name)); };
    // Returns what the program printed. A failed check is recorded without ending the test, as a
    // lambda that returns a value cannot use the fatal macros.
    const auto tool = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(0, process.exitCode()) << program.toStdString();
        return QString::fromLatin1(process.readAllStandardOutput());
    };
    // Drops the lines starting with "##", since bcftools adds such lines of its own, but keeps the
    // "#CHROM" line, so the columns and sample names are compared along with the records.
    const auto records = [](const QString& vcf) {
        QStringList lines = vcf.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("##")); });
        return lines;
    };
    ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), path("genome.morvdb"), QStringLiteral("--fasta"),
                          oracle("genome.fa"), QStringLiteral("--genes"), oracle("annotation.gtf")},
                         dir.path())
                     .exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("s.morvs"), QStringLiteral("--db"), path("genome.morvdb"),
                          oracle("snps.vcf")},
                         dir.path())
                     .exitCode);
    const QString variants = QStringLiteral("variants");
    const QString format = QStringLiteral("--output-format");
    ASSERT_EQ(0, runMorv({variants, path("s.morvs"), format, QStringLiteral("vcf"), QStringLiteral("-o"), path("export.vcf")},
                         dir.path())
                     .exitCode);
    // Kept for three uses: to show that the refused run left the file alone, to check its first
    // lines, and to compare it with what bcftools makes of it.
    const QString exported = QString::fromLatin1(fileBytes(path("export.vcf")));
    // An existing output is replaced only with --force, as every output of the tool.
    const MorvRun again = runMorv({variants, path("s.morvs"), QStringLiteral("--filter"), QStringLiteral("gene:exon"),
                                   format, QStringLiteral("vcf"), QStringLiteral("-o"), path("export.vcf")},
                                  dir.path());
    EXPECT_EQ(1, again.exitCode);
    EXPECT_EQ(exported, QString::fromLatin1(fileBytes(path("export.vcf"))));
    EXPECT_TRUE(exported.startsWith(QStringLiteral("##fileformat=VCFv4.2\n##contig=<ID=chr1,length=")));
    EXPECT_EQ(records(exported), records(tool(bcftools, {QStringLiteral("view"), path("export.vcf")})));
    // Imports the export into the same genome database, so any difference between the two listings
    // comes from the way through the VCF file.
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("again.morvs"), QStringLiteral("--db"),
                          path("genome.morvdb"), path("export.vcf")},
                         dir.path())
                     .exitCode);
    const MorvRun original = runMorv({variants, path("s.morvs")}, dir.path());
    // Requires real rows, since two empty listings would agree as well.
    EXPECT_GT(original.out.count(QLatin1Char('\n')), 10);
    EXPECT_EQ(original.out, runMorv({variants, path("again.morvs")}, dir.path()).out);

    // Exports every SNP and leaves the choice of those in exons to bedtools; below, morv makes the
    // same choice itself and prints BED to standard output.
    ASSERT_EQ(0, runMorv({variants, path("s.morvs"), format, QStringLiteral("bed"), QStringLiteral("-o"), path("all.bed")},
                         dir.path())
                     .exitCode);
    const MorvRun inExons =
        runMorv({variants, path("s.morvs"), QStringLiteral("--filter"), QStringLiteral("gene:exon"), format, QStringLiteral("bed")},
                dir.path());
    // BED starts count from 0 and ends are exclusive, while VCF positions count from 1. A slip of
    // one base in the conversion would move SNPs at the edges of exons in or out and make the two
    // results differ.
    EXPECT_EQ(tool(bedtools, {QStringLiteral("intersect"), QStringLiteral("-u"), QStringLiteral("-a"), path("all.bed"),
                              QStringLiteral("-b"), oracle("exons.bed")}),
              inExons.out);
}

// The samples hold the same genes in every annotation format and in one
// multi-record FASTA file: each gives the database the per-chromosome files
// give.
TEST_F(MorvToolTest, EveryAnnotationFormatOfTheSamplesGivesTheSameFilterResults) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    // Six filters that each need the gene models, so that a format which loses or shifts an exon,
    // a coding region or a transcript end changes at least one listing.
    const QStringList filters = {QStringLiteral("gene:gene"), QStringLiteral("gene:exon"), QStringLiteral("gene:cds"),
                                 QStringLiteral("gene:utr"), QStringLiteral("gene:intron"), QStringLiteral("gene:intergenic")};
    // Gives seven texts for a genome: its description, then one listing per filter. The session is
    // named after the genome, as in genes.gtf.morvdb.morvs, so sessions of different genomes do
    // not collide.
    const auto listings = [&](const QString& genome) {
        const QString session = genome + QStringLiteral(".morvs");
        const MorvRun created = runMorv(
            {QStringLiteral("create-session"), session, QStringLiteral("--db"), genome, sample("demo.vcf")}, dir.path());
        EXPECT_EQ(0, created.exitCode) << created.err.toStdString();
        // The description of a database holds names, lengths and gene counts but no path, so those
        // of two databases can be compared as they are.
        QStringList result{runMorv({QStringLiteral("info"), genome}, dir.path()).out};
        for (const QString& filter : filters) {
            result.append(runMorv({QStringLiteral("variants"), session, QStringLiteral("--filter"), filter}, dir.path()).out);
        }
        return result;
    };
    const QStringList expected = listings(path("demo.morvdb"));
    // Ties the standard itself to known numbers, so that the formats are not merely compared with
    // one another.
    ASSERT_EQ(QStringLiteral("genome database\nsequence\tchr1\t60437\t7\nsequence\tchr2\t40118\t5\n"
                             "sequence\tchr3\t25003\t5\n"),
              expected.first());
    for (const char* annotation : {"genes.gtf", "genes.gff3", "genes.bed"}) {
        const QString genome = dir.filePath(QLatin1String(annotation) + QStringLiteral(".morvdb"));
        // All chromosomes come from one FASTA file here and all genes from one annotation file,
        // against three of each in the database that sets the standard.
        const MorvRun db = runMorv({QStringLiteral("create-db"), genome, QStringLiteral("--fasta"), sample("genome.fa"),
                                    QStringLiteral("--genes"), sample(annotation)},
                                   dir.path());
        ASSERT_EQ(0, db.exitCode) << annotation << ": " << db.err.toStdString();
        EXPECT_EQ(expected, listings(genome)) << annotation;
    }
}

// A chromosome given twice, here once in the whole genome and once on its
// own, would take the SNPs meant for the other.
TEST_F(MorvToolTest, AChromosomeNamedTwiceCreatesNoDatabase) {
    // genome.fa already holds chr2. The file chr2.fa.gz holds a single record and takes the same
    // name from its file name.
    const MorvRun run = runMorv({QStringLiteral("create-db"), path("twice.morvdb"), QStringLiteral("--fasta"),
                                 sample("genome.fa"), QStringLiteral("--fasta"), sample("chr2.fa.gz")},
                                dir.path());
    EXPECT_EQ(1, run.exitCode);
    // The file given later is blamed and the earlier one is named as the first. One arg() call
    // fills both places at once.
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("%1: a second chromosome named chr2 (the first came from %2); chromosome "
                                                "names must be unique: give one of the files another name with "
                                                "ALIAS=FILE\n")
                                     .arg(sample("chr2.fa.gz"), sample("genome.fa"))))
        << run.err.toStdString();
    // An empty list: no database and no part file may stay in the directory.
    EXPECT_EQ(QStringList(), QDir(dir.path()).entryList(QDir::Files | QDir::Hidden));
}

// Genomes as editors and assemblies write them: a byte order mark, names
// beyond ASCII, header lines of thousands of bytes. A record without bases
// creates no database.
TEST_F(MorvToolTest, FastaFilesNameTheirChromosomesAsWrittenAndRefuseRecordsWithoutBases) {
    const auto fasta = [](const char* name) { return Gix::testDataPath(QStringLiteral("fasta/") + QLatin1String(name)); };
    // Several --fasta files go into one database, the first with one record and the two others
    // with two each.
    const MorvRun db = runMorv({QStringLiteral("create-db"), path("genome.morvdb"), QStringLiteral("--fasta"),
                                fasta("byte_order_mark.fa"), QStringLiteral("--fasta"), fasta("utf8_names.fa"),
                                QStringLiteral("--fasta"), fasta("long_header.fa")},
                               dir.path());
    ASSERT_EQ(0, db.exitCode) << db.err.toStdString();
    const MorvRun dbInfo = runMorv({QStringLiteral("info"), path("genome.morvdb")}, dir.path());
    // The one-record file gives its chromosome the file's name, while records that share a file
    // keep the names in their headers. The last number of each line is 0, as no genes were given.
    EXPECT_EQ(QStringLiteral("genome database\n"
                             "sequence\tbyte_order_mark\t8\t0\n"
                             "sequence\tchr\u00fc\t8\t0\n"
                             "sequence\tchr\u00f6\t4\t0\n"
                             "sequence\tchrLong\t14\t0\n"
                             "sequence\tchr2\t4\t0\n"),
              dbInfo.out);

    QFile vcf(path("calls.vcf"));
    ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
    // The names are written as UTF-8 bytes, C3 BC for the u umlaut and C3 A9 for the e acute, and
    // must match the chromosome read from the FASTA file. Position 14 on chrLong is its last base,
    // so it tests the upper bound of what is accepted.
    vcf.write("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
              "byte_order_mark\t2\t.\tC\tT\t.\t.\t.\n"
              "chr\xc3\xbc\t3\trs\xc3\xa9\tG\tA\t.\t.\t.\n"
              "chrLong\t11\t.\tC\tG\t.\t.\t.\n"
              "chrLong\t14\t.\tG\tA\t.\t.\t.\n");
    vcf.close();
    const MorvRun session = runMorv({QStringLiteral("create-session"), path("calls.morvs"), QStringLiteral("--db"),
                                     path("genome.morvdb"), path("calls.vcf")},
                                    dir.path());
    ASSERT_EQ(0, session.exitCode) << session.err.toStdString();
    // Empty standard error shows that every SNP found its chromosome, lay within it and had a REF
    // that agreed, since each of these faults would give a warning.
    EXPECT_EQ(QString(), session.err);
    const MorvRun sessionInfo = runMorv({QStringLiteral("info"), path("calls.morvs")}, dir.path());
    // Tracks exist only for the three chromosomes that have SNPs, and the path fills the same
    // place in all three lines.
    EXPECT_TRUE(sessionInfo.out.endsWith(QStringLiteral("track\tbyte_order_mark\t1\tinitial_track\t%1\t0\tSNV=1\n"
                                                        "track\tchr\u00fc\t1\tinitial_track\t%1\t0\tSNV=1\n"
                                                        "track\tchrLong\t2\tinitial_track\t%1\t0\tSNV=2\n")
                                             .arg(path("calls.vcf"))))
        << sessionInfo.out.toStdString();
    const MorvRun variants = runMorv({QStringLiteral("variants"), path("calls.morvs")}, dir.path());
    EXPECT_TRUE(variants.out.contains(QStringLiteral("chr\u00fc\trs\u00e9\t3\tG\tA\n"))) << variants.out.toStdString();

    const QString empty = fasta("empty_record_middle.fa");
    // The error must name the record without bases and its line, and the database must not exist,
    // although the file holds other records.
    const MorvRun refused = runMorv({QStringLiteral("create-db"), path("refused.morvdb"), QStringLiteral("--fasta"), empty},
                                    dir.path());
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1, line 3: Record chr2 has no sequence\n")
                  .arg(empty),
              refused.err);
    EXPECT_FALSE(QFile::exists(path("refused.morvdb")));
}

// Files name chromosomes "1" and "MT" where the genome says "chr1" and
// "chrM", or the reverse; what still matches nothing is counted, and a file
// matching nothing at all is a failure.
TEST_F(MorvToolTest, SnpFilesMatchChromosomeNamesOrSayWhatTheySkipped) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    QByteArray withoutChr = fileBytes(sample("demo.vcf"));
    // Removes the prefix only where a line begins with it, which is the chromosome column of the
    // records; header lines start with "#" and stay as they are.
    withoutChr.replace("\nchr", "\n");
    const auto write = [&](const char* name, const QByteArray& content) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path(name);
    };
    const auto create = [&](const char* session, const QString& vcf) {
        return runMorv({QStringLiteral("create-session"), path(session), QStringLiteral("--db"), path("demo.morvdb"), vcf},
                       dir.path());
    };
    // All 45 SNPs of the sample must be found under their names without the prefix, with nothing
    // said on standard error.
    const MorvRun full = create("nochr.morvs", write("nochr.vcf", withoutChr));
    ASSERT_EQ(0, full.exitCode) << full.err.toStdString();
    EXPECT_EQ(QString(), full.err);
    EXPECT_EQ(45, listedPositions(runMorv({QStringLiteral("variants"), path("nochr.morvs")}, dir.path())).size());

    // Adds two records to the complete sample. Most of the file still matches, so the run succeeds
    // and counts just the two that were skipped, naming their chromosomes in the order of the
    // file.
    const QString partlyPath = write("partly.vcf", fileBytes(sample("demo.vcf")) + "chrUn_x\t5\t.\tA\tG\t.\t.\t.\n"
                                                                                 "chr4\t9\t.\tA\tG\t.\t.\t.\n");
    const MorvRun partly = create("partly.morvs", partlyPath);
    EXPECT_EQ(0, partly.exitCode);
    EXPECT_EQ(QStringLiteral("morv: warning: 2 SNPs of %1 name chromosomes the genome lacks and were skipped: chrUn_x, chr4\n")
                  .arg(partlyPath),
              partly.err);

    // The only record names an unknown chromosome, so nothing would be left to import. The error
    // then lists the names on both sides, which shows how they differ.
    const QString foreignPath = write("foreign.vcf", "scaffold_1\t5\t.\tA\tG\t.\t.\t.\n");
    const MorvRun foreign = create("foreign.morvs", foreignPath);
    EXPECT_EQ(1, foreign.exitCode);
    EXPECT_TRUE(foreign.err.contains(QStringLiteral("No record of %1 names a chromosome of the genome: the file names "
                                                    "scaffold_1; the genome has chr1, chr2, chr3")
                                         .arg(foreignPath)))
        << foreign.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("foreign.morvs")));
}

// SNPs are held against the genome: one outside its chromosome is skipped,
// a REF the genome does not have is counted, and a file most of whose REFs
// disagree is of another assembly and makes no session.
TEST_F(MorvToolTest, SnpFilesAreCheckedAgainstTheGenomeTheyAreImportedInto) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    const QByteArray chr1 = sampleBases("chr1.fa");
    // Writes one record on chr1 with the REF it is told, so that the tests below can set right and
    // wrong references at will.
    const auto record = [](qint64 position, char reference) {
        return "chr1\t" + QByteArray::number(position) + "\t.\t" + reference + "\tG\t.\t.\t.\n";
    };
    // Gives a base that is sure to differ from its argument: C for A, and A for anything else.
    const auto otherThan = [](char base) { return base == 'A' ? 'C' : 'A'; };
    const QByteArray header("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    const auto create = [&](const char* session, const char* vcf, const QByteArray& content) {
        QFile file(path(vcf));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed by hand because the tool reads the file before the lambda returns; its last bytes
        // could otherwise still be in the buffer.
        file.close();
        return runMorv({QStringLiteral("create-session"), path(session), QStringLiteral("--db"), path("demo.morvdb"),
                        path(vcf)},
                       dir.path());
    };

    QByteArray checked = header;
    // Eleven records whose REF is the base of the genome; position - 1 turns the 1-based position
    // into an index.
    for (qint64 position = 1000; position <= 1010; position++) {
        checked += record(position, chr1.at(position - 1));
    }
    // Two records that fall just outside the chromosome, one before its first base and one behind
    // its last, and then one inside it with a wrong REF.
    checked += record(0, 'A') + record(chr1.size() + 1, 'A') + record(2000, otherThan(chr1.at(1999)));
    const MorvRun warned = create("checked.morvs", "checked.vcf", checked);
    EXPECT_EQ(0, warned.exitCode);
    EXPECT_EQ(QStringLiteral("morv: warning: 2 SNPs of %1 lie outside their chromosome and were skipped (first: "
                             "chr1:0 at line 14)\n"
                             "morv: warning: 1 of 12 SNPs of %1 has a REF that disagrees with the genome (chr1:2000 "
                             "REF %2, genome %3)\n")
                  .arg(path("checked.vcf"), QChar::fromLatin1(otherThan(chr1.at(1999))), QChar::fromLatin1(chr1.at(1999))),
              warned.err);
    // The SNP whose REF disagrees is counted but still imported: 11 + 1 rows.
    EXPECT_EQ(12, listedPositions(runMorv({QStringLiteral("variants"), path("checked.morvs")}, dir.path())).size());

    QByteArray foreign = header;
    // Positions 100 to 111, twelve records, each with a REF that the genome does not have there.
    for (qint64 position = 100; position < 112; position++) {
        foreign += record(position, otherThan(chr1.at(position - 1)));
    }
    // Every REF is wrong here, against one of twelve before, so the same check that only warned
    // above now stops the import.
    const MorvRun refused = create("foreign.morvs", "foreign.vcf", foreign);
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1: the REF of 12 of 12 SNPs "
                             "disagrees with the genome; the file may be from another genome assembly (--check-ref "
                             "warn imports it all the same)\n")
                  .arg(path("foreign.vcf")),
              refused.err);
    EXPECT_FALSE(QFile::exists(path("foreign.morvs")));

    // The user who knows better has it imported, with a warning.
    const MorvRun imported = runMorv({QStringLiteral("create-session"), path("foreign.morvs"), QStringLiteral("--db"),
                                      path("demo.morvdb"), QStringLiteral("--check-ref"), QStringLiteral("warn"),
                                      path("foreign.vcf")},
                                     dir.path());
    // The refused run left no file, so the same session name can be used without --force. The
    // message has turned into a warning that names the first SNP, at 100, whose genome base is
    // chr1.at(99).
    EXPECT_EQ(0, imported.exitCode);
    EXPECT_EQ(QStringLiteral("morv: warning: %1: the REF of 12 of 12 SNPs disagrees with the genome (first: chr1:100 "
                             "REF %2, genome %3); the file may be from another genome assembly, and was imported as "
                             "asked\n")
                  .arg(path("foreign.vcf"), QChar::fromLatin1(otherThan(chr1.at(99))), QChar::fromLatin1(chr1.at(99))),
              imported.err);
    EXPECT_EQ(12, listedPositions(runMorv({QStringLiteral("variants"), path("foreign.morvs")}, dir.path())).size());

    // Only "error" and "warn" are known, so any other word is a usage error, found before the SNP
    // file matters.
    const MorvRun unknown = runMorv({QStringLiteral("create-session"), path("other.morvs"), QStringLiteral("--db"),
                                     path("demo.morvdb"), QStringLiteral("--check-ref"), QStringLiteral("ignore"),
                                     path("foreign.vcf")},
                                    dir.path());
    EXPECT_EQ(2, unknown.exitCode);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown --check-ref ignore (error or warn)"))) << unknown.err.toStdString();
}

// IDs are UTF-8 text and may hold spaces: each export and import gives them
// back as they were.
TEST_F(MorvToolTest, IdsKeepTheirTextThroughExportAndImport) {
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    const QByteArray chr1 = sampleBases("chr1.fa");
    QFile vcf(path("ids.vcf"));
    ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
    // The file starts with the UTF-8 byte order mark, which must not hide the first header line.
    // One ID holds a two-byte character and the other a space, so columns may be split at tabs
    // only. The REFs are the bases at indexes 4 and 8, for the positions 5 and 9.
    vcf.write(QByteArrayLiteral("\xEF\xBB\xBF##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n") +
              "chr1\t5\trs\xC3\xA9\t" + chr1.at(4) + "\tG\t.\t.\t.\n" + "chr1\t9\tmy snp\t" + chr1.at(8) + "\tG\t.\t.\t.\n");
    vcf.close();
    QString source = path("ids.vcf");
    // The first round imports the file written above, the second the export of the first. Both
    // must give the same listing, so an ID changed on either the way out or the way in shows up.
    for (int round = 0; round < 2; round++) {
        // path() leaves the place holder in the name, and arg() then fills in the round, which
        // gives each round its own session.
        const QString session = path("round%1.morvs").arg(round);
        const MorvRun created = runMorv({QStringLiteral("create-session"), session, QStringLiteral("--db"),
                                         path("demo.morvdb"), source},
                                        dir.path());
        ASSERT_EQ(0, created.exitCode) << created.err.toStdString();
        const MorvRun listed = runMorv({QStringLiteral("variants"), session}, dir.path());
        EXPECT_EQ(QStringLiteral("chromosome\tpublic_id\tposition\tref\tobserved\n"
                                 "chr1\trs\u00E9\t5\t%1\tG\nchr1\tmy snp\t9\t%2\tG\n")
                      .arg(QChar::fromLatin1(chr1.at(4)), QChar::fromLatin1(chr1.at(8))),
                  listed.out);
        // The export becomes the input of the next round.
        source = path("round%1.vcf").arg(round);
        ASSERT_EQ(0, runMorv({QStringLiteral("variants"), session, QStringLiteral("--output-format"), QStringLiteral("vcf"),
                              QStringLiteral("-o"), source},
                             dir.path())
                         .exitCode);
    }
}

// The child blocks on a full pipe while the signal arrives, and meets it at
// its next look for an interruption once the pipe drains: long before its
// last row.
TEST_F(MorvToolTest, VariantsStopsOnSigtermWithExit143) {
    // One SNP for each position from 1 on, so the number must not exceed the length of chr1. The
    // listing has to be far larger than a pipe holds, or the tool would finish before the signal
    // reaches it.
    constexpr int kSnps = 50000;
    const QByteArray chr1 = sampleBases("chr1.fa");
    // Checked first because the loop below reads chr1.at(i - 1) up to this number, and at() must
    // not go beyond the end.
    ASSERT_GE(chr1.size(), kSnps);
    QFile vcf(path("many.vcf"));
    ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
    vcf.write("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    for (int i = 1; i <= kSnps; i++) {
        vcf.write(QByteArrayLiteral("chr1\t") + QByteArray::number(i) + "\t.\t" + chr1.at(i - 1) + "\tG\t.\t.\t.\n");
    }
    vcf.close();
    ASSERT_EQ(0, createDemoDatabase(path("demo.morvdb")).exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("many.morvs"), QStringLiteral("--db"),
                          path("demo.morvdb"), path("many.vcf")},
                         dir.path())
                     .exitCode);

    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Started directly, since the test needs the process ID and has to act while the tool is still
    // running.
    process.start(QStringLiteral(MORV_PATH), {QStringLiteral("variants"), path("many.morvs")});
    // Waiting for the first output makes sure that the listing has begun, so the signal hits it
    // and not the start of the program.
    ASSERT_TRUE(process.waitForReadyRead(60000));
    ASSERT_EQ(0, ::kill(pid_t(process.processId()), SIGTERM));
    // Waiting also reads what the tool has written, which empties the pipe and lets the blocked
    // write go on.
    ASSERT_TRUE(process.waitForFinished(60000));
    // A normal exit means that the tool took the signal and ended by itself; death by the signal
    // would be a CrashExit. The code follows the custom of shells, 128 + 15 = 143.
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(128 + SIGTERM, process.exitCode());
    EXPECT_EQ(QStringLiteral("morv: interrupted\n"), QString::fromLocal8Bit(process.readAllStandardError()));
    // Some rows were printed, but fewer than there are SNPs; a complete listing would have 50001
    // lines with its header.
    const qsizetype lines = process.readAllStandardOutput().count('\n');
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, kSnps);
}

// --fields lists what bcftools query prints for the same fields, a FMT
// field a column per sample: multi-allelic records, per-allele and flag
// fields, missing values and samples, phased and unphased genotypes. An
// unknown field names the fields there are.
TEST_F(MorvToolTest, VariantsFieldsListWhatBcftoolsQueryPrints) {
    const QString bcftools = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
    ASSERT_FALSE(bcftools.isEmpty()) << "tools/ensure-packages.sh installs bcftools";
    // Has three samples, and serves as the input of the session and of bcftools, so both describe
    // the same records.
    const QString vcf = Gix::testDataPath(QStringLiteral("snp/records.vcf"));
    ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), path("genome.morvdb"), QStringLiteral("--fasta"),
                          Gix::testDataPath(QStringLiteral("genome/chr1.fa")), QStringLiteral("--fasta"),
                          Gix::testDataPath(QStringLiteral("genome/chr2.fa"))},
                         dir.path())
                     .exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("s.morvs"), QStringLiteral("--db"),
                          path("genome.morvdb"), vcf},
                         dir.path())
                     .exitCode);
    const QString fields = QStringLiteral("CHROM,POS,ID,REF,ALT,QUAL,FILTER,INFO/DP,INFO/AF,INFO/DB,INFO/SVTYPE,"
                                          "FMT/GT,FMT/DP,FMT/AD");
    const MorvRun listed =
        runMorv({QStringLiteral("variants"), path("s.morvs"), QStringLiteral("--fields"), fields}, dir.path());
    ASSERT_EQ(0, listed.exitCode) << listed.err.toStdString();
    QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Eleven fields of the record, then three FMT fields for three samples each, 20 columns in
    // all. They are grouped by field and not by sample: GT of S1 to S3 comes before the first DP.
    EXPECT_EQ(QStringLiteral("CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO/DP\tINFO/AF\tINFO/DB\tINFO/SVTYPE\t"
                             "S1:GT\tS2:GT\tS3:GT\tS1:DP\tS2:DP\tS3:DP\tS1:AD\tS2:AD\tS3:AD"),
              lines.takeFirst());
    QProcess query;
    // Each pair of brackets in the format repeats over the samples. One pair per field gives the
    // same grouping as the header above; all three fields in one pair would group them by sample.
    query.start(bcftools, {QStringLiteral("query"), QStringLiteral("-f"),
                           QStringLiteral("%CHROM\t%POS\t%ID\t%REF\t%ALT\t%QUAL\t%FILTER\t%INFO/DP\t%INFO/AF\t"
                                          "%INFO/DB\t%INFO/SVTYPE[\t%GT][\t%DP][\t%AD]\n"),
                           vcf});
    ASSERT_TRUE(query.waitForFinished(60000));
    ASSERT_EQ(0, query.exitCode());
    // bcftools prints no header here, so its lines are compared with those left after the header
    // was taken off.
    EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);

    // TYPE and SOURCE are Morv's own.
    const MorvRun kinds = runMorv(
        {QStringLiteral("variants"), path("s.morvs"), QStringLiteral("--fields"), QStringLiteral("POS,TYPE,SOURCE")},
        dir.path());
    // A record with several alternative alleles lists a type for each, as in "snv,insertion", and
    // the source is the file's name without its directory.
    EXPECT_EQ(QStringLiteral("POS\tTYPE\tSOURCE\n1\tsnv\trecords.vcf\n3\tsnv,insertion\trecords.vcf\n"
                             "5\tdeletion\trecords.vcf\n9\tsymbolic\trecords.vcf\n5\tsnv\trecords.vcf\n"
                             "9\tref\trecords.vcf\n"),
              kinds.out);

    const MorvRun unknown = runMorv(
        {QStringLiteral("variants"), path("s.morvs"), QStringLiteral("--fields"), QStringLiteral("POS,INFO/XX")},
        dir.path());
    EXPECT_EQ(2, unknown.exitCode);
    // The list names the fixed fields first and then the INFO and FMT fields of this session's own
    // file, so the user sees what can be asked of it.
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown field INFO/XX; the fields there are: CHROM,POS,ID,REF,ALT,"
                                                    "QUAL,FILTER,TYPE,SOURCE,CSQ,IMPACT,GENE,ANN,INFO/DP,INFO/AF,INFO/DB,INFO/SVTYPE,"
                                                    "FMT/GT,FMT/DP,FMT/AD")))
        << unknown.err.toStdString();
    // The fields are checked before anything is printed, so not even a header row appears.
    EXPECT_EQ(QString(), unknown.out);
}

// The words of ANN: terms as it writes them, impacts in any case; a word
// that names nothing is a usage error that lists the words there are.
TEST_F(MorvToolTest, VariantsFilterByConsequenceAndImpactWordsAndListThem) {
    ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), path("coding.morvdb"), QStringLiteral("--fasta"),
                          Gix::testDataPath(QStringLiteral("consequence/chr1.fa")), QStringLiteral("--genes"),
                          Gix::testDataPath(QStringLiteral("consequence/chr1.gtf"))},
                         dir.path())
                     .exitCode);
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), path("coding.morvs"), QStringLiteral("--db"),
                          path("coding.morvdb"), Gix::testDataPath(QStringLiteral("consequence/snps.vcf"))},
                         dir.path())
                     .exitCode);
    struct Case {
        const char* filter;
        const char* listed;
    };
    // "high" is accepted in lower case beside "MODERATE", and rows of either impact are listed.
    // rsBoth shows that a filter looks beyond the consequence in the CSQ column: it is listed for
    // 3_prime_UTR_variant although the column says stop_lost, and it belongs to two genes.
    const std::vector<Case> cases = {
        {"consequence:missense_variant,stop_gained",
         "ID\tCSQ\tGENE\nrsStop\tstop_gained\tGENEP\nrsMiss\tmissense_variant\tGENEP\n"},
        {"impact:high,MODERATE",
         "ID\tCSQ\tGENE\nrsStart\tstart_lost\tGENEP\nrsStop\tstop_gained\tGENEP\nrsMiss\tmissense_variant\tGENEP\n"
         "rsDonor\tsplice_donor_variant&intron_variant\tGENEP\nrsBoth\tstop_lost\tGENEP,GENEQ\n"},
        {"consequence:3_prime_UTR_variant", "ID\tCSQ\tGENE\nrsBoth\tstop_lost\tGENEP,GENEQ\n"},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv({QStringLiteral("variants"), path("coding.morvs"), QStringLiteral("--filter"),
                                     QLatin1String(c.filter), QStringLiteral("--fields"), QStringLiteral("ID,CSQ,GENE")},
                                    dir.path());
        EXPECT_EQ(0, run.exitCode) << c.filter << ": " << run.err.toStdString();
        EXPECT_EQ(QLatin1String(c.listed), run.out) << c.filter;
    }
    // ANN as morv annotate writes it into the records, read back by bcftools.
    const QString bcftools = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
    ASSERT_FALSE(bcftools.isEmpty()) << "tools/ensure-packages.sh installs bcftools";
    // annotate works on the VCF file and the database alone, without a session, so the two ways to
    // ANN are independent up to this point.
    ASSERT_EQ(0, runMorv({QStringLiteral("annotate"), QStringLiteral("--db"), path("coding.morvdb"),
                          Gix::testDataPath(QStringLiteral("consequence/snps.vcf")), QStringLiteral("-o"),
                          path("coding.ann.vcf")},
                         dir.path())
                     .exitCode);
    QProcess query;
    query.start(bcftools, {QStringLiteral("query"), QStringLiteral("-f"), QStringLiteral("%ID\t%ANN\n"),
                           path("coding.ann.vcf")});
    ASSERT_TRUE(query.waitForFinished(60000));
    ASSERT_EQ(0, query.exitCode());
    const MorvRun ann =
        runMorv({QStringLiteral("variants"), path("coding.morvs"), QStringLiteral("--fields"), QStringLiteral("ID,ANN")},
                dir.path());
    ASSERT_EQ(0, ann.exitCode) << ann.err.toStdString();
    // bcftools prints one line per record and no header, so the header of the listing is put in
    // front before the two are compared as a whole.
    EXPECT_EQ(QStringLiteral("ID\tANN\n") + QString::fromUtf8(query.readAllStandardOutput()), ann.out);
    // Looks at one known annotation, since the comparison above would also hold if both sides had
    // none.
    EXPECT_TRUE(ann.out.contains(QStringLiteral("rsMiss\tT|missense_variant|MODERATE|GENEP|"))) << ann.out.toStdString();

    // One word of the list is valid and the other is not: the filter is refused as a whole and
    // does not fall back on the valid one.
    const MorvRun unknownTerm = runMorv({QStringLiteral("variants"), path("coding.morvs"), QStringLiteral("--filter"),
                                         QStringLiteral("consequence:stop_gained,missense")},
                                        dir.path());
    EXPECT_EQ(2, unknownTerm.exitCode);
    EXPECT_TRUE(unknownTerm.err.contains(
        QStringLiteral("--filter consequence:stop_gained,missense: unknown consequence missense; they are: "
                       "exon_loss_variant,frameshift_variant,stop_gained,")))
        << unknownTerm.err.toStdString();
    // The message is checked at the start of its list of words and further on, without fixing
    // every term in between.
    EXPECT_TRUE(unknownTerm.err.contains(QStringLiteral(",intergenic_variant,inframe_insertion,inframe_deletion")))
        << unknownTerm.err.toStdString();
    const MorvRun unknownImpact = runMorv(
        {QStringLiteral("variants"), path("coding.morvs"), QStringLiteral("--filter"), QStringLiteral("impact:SEVERE")},
        dir.path());
    EXPECT_EQ(2, unknownImpact.exitCode);
    EXPECT_TRUE(unknownImpact.err.contains(
        QStringLiteral("unknown impact SEVERE; they are: HIGH,MODERATE,LOW,MODIFIER")))
        << unknownImpact.err.toStdString();
    EXPECT_EQ(QString(), unknownImpact.out);
    // An empty list of words is refused too; it must not be read as a filter that lets everything
    // or nothing through.
    const MorvRun none = runMorv(
        {QStringLiteral("variants"), path("coding.morvs"), QStringLiteral("--filter"), QStringLiteral("consequence:")},
        dir.path());
    EXPECT_EQ(2, none.exitCode);
    EXPECT_TRUE(none.err.contains(QStringLiteral("names no consequence"))) << none.err.toStdString();
}

// Both requests succeed and print to standard output, unlike the usage text after an error, which
// goes to standard error.
TEST_F(MorvToolTest, HelpAndVersion) {
    const MorvRun help = runMorv({QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(0, help.exitCode);
    EXPECT_TRUE(help.out.contains(QStringLiteral("morv create-session OUT.morvs --db GENOME.morvdb")));
    const MorvRun version = runMorv({QStringLiteral("--version")}, dir.path());
    EXPECT_EQ(0, version.exitCode);
    // The version is joined into the literal by the preprocessor, so the test follows the version
    // the build defines and needs no change when that moves on.
    EXPECT_EQ(QStringLiteral("morv " MORV_PROJECT_VERSION "\n"), version.out);
}

} // namespace
