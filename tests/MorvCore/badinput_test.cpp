/*
 * Feeds damaged, misplaced or inaccessible files to the tasks that create genome databases and
 * create or load sessions, and compares the resulting error text exactly. Each row of kCases names
 * a Reader, a function that supplies the input path and the expected error. SetUp first builds a
 * good genome database and session and keeps their bytes, since some input functions derive their
 * file from these. The test then makes the input, runs the matching task through read(), and
 * expects prefix() followed by the row's error. A new Reader needs a branch in read(), and one in
 * prefix() if its errors pass through subtasks.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <unistd.h>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Which task reads the input, and in which role.
enum class Reader {
    Fasta,          // CreateDatabaseTask, as the FASTA file of chr1
    Genes,          // CreateDatabaseTask, as the gene file of chr1
    Vcf,            // CreateSessionTask, as its SNP file
    SimpleSnp,      // the same in the simple format
    GenomeDatabase, // CreateSessionTask, as its genome database
    Session,        // LoadSessionTask
    NewDatabase,    // CreateDatabaseTask, as the file to create
    NewSession,     // CreateSessionTask, as the file to create
};

// Declared ahead because the two types need each other: the case's function takes the fixture by
// reference, and the fixture's base class is parameterised with the case.
class BadInputTest;

// The input is a function and not a path because the table is built before any fixture exists,
// while many inputs need the fixture's temporary directory.
struct BadInputCase {
    // Also serves as the last part of the test's name, so it must be unique in kCases and use only
    // letters, digits and underscores, as gtest demands.
    const char* name;
    Reader reader;
    // The input: a corpus file, or one the test makes at run time.
    std::function<QString(BadInputTest&)> input;
    // What the user reads after the failed task's own "Subtask {...} is
    // failed: " chain; %1 is the input's path, %2 the temporary directory.
    QString error;
    // Relies on file permissions, which do not stop root.
    bool needsPermissions = false;
};

// gtest would print the case's bytes.
void PrintTo(const BadInputCase& c, std::ostream* out) {
    *out << c.name;
}

// Points into the test data itself and makes no copy, so a task that wrote to its input would
// alter the corpus for later runs.
QString corpus(const char* name) {
    return testDataPath(QStringLiteral("bad/") + QLatin1String(name));
}

constexpr int kTenMegabytes = 10 * 1024 * 1024;

// Every hostile input fails the task that reads it with the error the user
// must see; nothing of it is stored, and the genome database and session
// that existed before are unchanged to the byte.
class BadInputTest : public MorvCoreTest, public ::testing::WithParamInterface<BadInputCase> {
public:
    // This and the following helpers are public because the lambdas in kCases are not members and
    // could not call them otherwise.
    QString genomeDatabase() const { return genome; }

    QString written(const char* name, const QByteArray& content) { return writeFile(QLatin1String(name), content); }

    // The start counts towards the total and no line break is added, so the file is one line of
    // exactly 10485760 bytes. With "chr1" as the start, 10485756 letters follow.
    QString longLine(const char* name, const QByteArray& start) {
        return writeFile(QLatin1String(name), start + QByteArray(kTenMegabytes - start.size(), 'A'));
    }

    QString directory(const char* name) {
        const QString path = filePath(QLatin1String(name));
        // A function that returns a value cannot use ASSERT_TRUE, which returns nothing, so a
        // failure is recorded and the test goes on. mkpath() also succeeds if the directory is
        // already there.
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString unreadableCopy(const char* name, const QString& source) {
        const QString path = writeFile(QLatin1String(name), fileBytes(source));
        // An empty set of flags takes reading away from the owner too. The change is made to a
        // copy, so the source keeps its permissions.
        EXPECT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        return path;
    }

    // The first half of the session made by SetUp.
    QString truncatedSession() {
        // The first half still holds the start of the database, so SQLite is expected to recognise
        // the format and report a malformed image, not "file is not a database" as for a VCF. The
        // half goes to a new file because the original session is compared at the end of the test.
        const QByteArray whole = fileBytes(session);
        return writeFile(QStringLiteral("truncated.morvs"), whole.left(whole.size() / 2));
    }

    // A session whose genome database was replaced by a directory.
    QString sessionOfDirectory() {
        // The order matters: the session can only be created while its genome database is good,
        // and the file must be gone before a directory can take its name. The case reads the
        // returned session, but its error names the directory, hence %2 in that row.
        const QString moved = createGenome(QStringLiteral("moved.morvdb"));
        const QString orphan = createSession(QStringLiteral("orphan.morvs"), moved);
        EXPECT_TRUE(QFile::remove(moved));
        directory("moved.morvdb");
        return orphan;
    }

    // A new file in a folder the user may not write to.
    QString inReadOnlyFolder(const char* name) {
        // Remembered before the permissions change, so that TearDown can restore them even if a
        // later step fails.
        readOnlyFolder = directory("readonly");
        // The owner may still list and enter the folder but can create nothing in it, so the
        // failure comes from creating the file and not from finding the path.
        EXPECT_TRUE(QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        return readOnlyFolder + QLatin1Char('/') + QLatin1String(name);
    }

protected:
    void SetUp() override {
        // The genome database comes first because the session refers to it. Both byte copies are
        // taken after the session exists, so whatever creating it does to the genome database does
        // not count as a change.
        genome = createGenome();
        session = createSession(QStringLiteral("session.morvs"), genome);
        genomeBefore = fileBytes(genome);
        sessionBefore = fileBytes(session);
        // Two empty arrays would compare equal later and hide a failed setup; a fatal failure here
        // keeps the test body from running.
        ASSERT_FALSE(genomeBefore.isEmpty());
        ASSERT_FALSE(sessionBefore.isEmpty());
    }

    void TearDown() override {
        // Entries cannot be deleted from a folder without write permission, so it is given back
        // before the temporary files are cleaned up. The path is empty in tests that made no such
        // folder.
        if (!readOnlyFolder.isEmpty()) {
            QFile::setPermissions(readOnlyFolder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    // Builds the text that the enclosing tasks put before the actual error, outermost first. For a
    // FASTA input /tmp/x/chr1.fa it gives "Subtask {Import chr1.fa} is failed: Subtask {Import
    // FASTA file /tmp/x/chr1.fa} is failed: ".
    QString prefix(Reader reader, const QString& input) const {
        switch (reader) {
            case Reader::Fasta:
                // The outer subtask shows only the file name, the inner one the full path. Passing
                // both to one arg() call fills them in a single pass, so a percent sign in a path
                // is not taken for a placeholder.
                return QStringLiteral("Subtask {Import %1} is failed: Subtask {Import FASTA file %2} is failed: ")
                    .arg(QFileInfo(input).fileName(), input);
            case Reader::Genes:
                // The outer name is fixed because read() pairs every gene input with the good
                // genome/chr1.fa; another FASTA file there needs another name here.
                return QStringLiteral("Subtask {Import chr1.fa} is failed: "
                                      "Subtask {Import features from %1} is failed: ")
                    .arg(input);
            case Reader::Vcf:
            case Reader::SimpleSnp:
                return QStringLiteral("Subtask {Import SNPs from %1} is failed: ").arg(QFileInfo(input).fileName());
            // Errors about genome databases, sessions and output files arrive without a subtask
            // chain. A newly added Reader also ends up here unless it gets its own case.
            default:
                return QString();
        }
    }

    // Puts one SNP file into the session settings and returns what the task run reports, which the
    // test compares as the error text. Only the simple format is passed explicitly; other callers
    // rely on the VCF default.
    QString createSessionWith(const QString& sessionPath, const QString& genomePath, const QString& snpFile,
                              const char* format = VariationReaderRegistry::kVcf4Format) {
        CreateSessionSettings settings = sessionSettings(sessionPath, genomePath, {snpFile});
        settings.snpFormat = QLatin1String(format);
        return tasks.run(new CreateSessionTask(settings));
    }

    // Puts the input into the one role under test and fills the remaining roles with good files,
    // so that the error can only come from the input.
    QString read(Reader reader, const QString& input) {
        const QString vcf = testDataPath(QStringLiteral("snp/two_chromosomes.vcf"));
        switch (reader) {
            case Reader::Fasta:
                return createDatabase(newDatabase, {ChromosomeInput{QStringLiteral("chr1"), GUrl(input), {}}});
            case Reader::Genes:
                return createDatabase(newDatabase,
                                      {ChromosomeInput{QStringLiteral("chr1"),
                                                       GUrl(testDataPath(QStringLiteral("genome/chr1.fa"))),
                                                       {GUrl(input)}}});
            case Reader::Vcf:
                return createSessionWith(newSession, genome, input);
            case Reader::SimpleSnp:
                return createSessionWith(newSession, genome, input, VariationReaderRegistry::kSimpleSnpFormat);
            case Reader::GenomeDatabase:
                return createSessionWith(newSession, input, vcf);
            case Reader::Session:
                return loadSession(input);
            // In this role and in NewSession the input is the path to be created, not a file to be
            // read; the sources are good and the folder refuses the new file.
            case Reader::NewDatabase:
                return createDatabase(input, twoChromosomes());
            case Reader::NewSession:
                return createSessionWith(input, genome, vcf);
        }
        // Reached only by a value outside the enumeration. The switch has no default, so compilers
        // can warn when a new Reader is not handled.
        return QString();
    }

    QString genome;
    QString session;
    QByteArray genomeBefore;
    QByteArray sessionBefore;
    QString readOnlyFolder;
    // These initialisers may call filePath() because the base class is constructed before the
    // members. They only name the outputs; a file appears when a task creates it.
    const QString newDatabase = filePath(QStringLiteral("new.morvdb"));
    const QString newSession = filePath(QStringLiteral("new.morvs"));
};

TEST_P(BadInputTest, FailsWithItsErrorAndChangesNothingThatExisted) {
    const BadInputCase& c = GetParam();
    // Checked before the input is made: root can read and write regardless of the permissions, so
    // the expected error would not occur.
    if (c.needsPermissions && ::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not stop root";
    }
    const QString input = c.input(*this);
    ASSERT_FALSE(input.isEmpty());
    // False for directories and for output paths that do not exist yet; these have no bytes to
    // compare.
    const bool inputIsFile = QFileInfo(input).isFile();
    const QByteArray inputBefore = inputIsFile ? fileBytes(input) : QByteArray();

    // replace() changes the string in place, so it works on a copy of the shared row. The
    // temporary directory passes through GUrl to get the spelling a GUrl gives to paths.
    const QString error = QString(c.error)
                              .replace(QLatin1String("%1"), input)
                              .replace(QLatin1String("%2"), GUrl(dir.path()).getURLString());
    // The whole text must match, so a missing or additional subtask level fails the case just as a
    // different message does.
    EXPECT_EQ(prefix(c.reader, input) + error, read(c.reader, input));

    EXPECT_EQ(nullptr, AppContext::instance->getSession());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of both files on a
    // mismatch.
    EXPECT_TRUE(fileBytes(genome) == genomeBefore) << "the genome database changed";
    EXPECT_TRUE(fileBytes(session) == sessionBefore) << "the session changed";
    // Cases that depend on permissions are left out, as their input files cannot be read back for
    // the comparison.
    if (inputIsFile && !c.needsPermissions) {
        EXPECT_TRUE(fileBytes(input) == inputBefore) << "the input changed";
    }
    // A failed SNP import may leave the new session file behind or not; if it is there, it must
    // list no tracks, so no part of the rejected file was stored.
    if ((c.reader == Reader::Vcf || c.reader == Reader::SimpleSnp) && QFile::exists(newSession)) {
        EXPECT_EQ(QStringList(), storedTracks(newSession, genome));
    }
}

const BadInputCase kCases[] = {
    // FASTA files
    {"TruncatedGzipFasta", Reader::Fasta, [](BadInputTest&) { return corpus("truncated.fa.gz"); },
     QStringLiteral("Unexpected end of compressed data in %1: the file is truncated")},
    {"GzipFastaWithACorruptMiddleMember", Reader::Fasta, [](BadInputTest&) { return corpus("corrupt_member.fa.gz"); },
     QStringLiteral("Corrupt compressed data in %1")},
    {"BinaryFileAsFasta", Reader::Fasta, [](BadInputTest&) { return corpus("binary.fa"); },
     QStringLiteral("%1, line 1: Expected a FASTA header line starting with '>'")},
    {"EmptyFasta", Reader::Fasta, [](BadInputTest&) { return corpus("empty.fa"); },
     QStringLiteral("FASTA file contains no sequence: %1")},
    {"FastaWithoutAHeaderLine", Reader::Fasta,
     [](BadInputTest& t) { return t.written("chr1.fa", "ACGTACGTAC\n>chr1\nGGCCAAT\n"); },
     QStringLiteral("%1, line 1: Expected a FASTA header line starting with '>'")},
    {"FastaWithColumnNumbers", Reader::Fasta,
     [](BadInputTest& t) { return t.written("chr1.fa", ">chr1\n     1 ACGTACGTAC\n    11 GGCCAAT\n"); },
     QStringLiteral("%1, line 2: Invalid character '1' in sequence data (expected letters, '*' or '-')")},
    {"FastaWithPunctuation", Reader::Fasta,
     [](BadInputTest& t) { return t.written("chr1.fa", ">chr1\nACGTACGTAC\n!@XJOU\n"); },
     QStringLiteral("%1, line 3: Invalid character '!' in sequence data (expected letters, '*' or '-')")},
    {"DirectoryAsFasta", Reader::Fasta, [](BadInputTest& t) { return t.directory("chr1.fa"); },
     QStringLiteral("%1 is a directory")},
    {"UnreadableFasta", Reader::Fasta,
     [](BadInputTest& t) { return t.unreadableCopy("chr1.fa", testDataPath(QStringLiteral("genome/chr1.fa"))); },
     QStringLiteral("Cannot read file %1: Permission denied"), true},
    // Gene files
    {"GeneFileOfOneTenMegabyteLine", Reader::Genes,
     [](BadInputTest& t) { return t.longLine("long.gene", "#chr1 17 bp"); },
     QStringLiteral("%1, line 1: Field is too long: no '~' within 99999 bytes")},
    {"NegativeGenePosition", Reader::Genes, [](BadInputTest&) { return corpus("negative_position.gene"); },
     QStringLiteral("%1, line 4: gene NEG: a region outside the supported coordinates: -4..10")},
    {"NonNumericGenePosition", Reader::Genes, [](BadInputTest&) { return corpus("nonnumeric_position.gene"); },
     QStringLiteral("%1, line 4: gene WORD: Failed to parse exon end pos : ten")},
    {"GenePositionBeyond2To31", Reader::Genes, [](BadInputTest&) { return corpus("huge_position.gene"); },
     QStringLiteral("%1, line 4: gene HUGE: a region outside the supported coordinates: 2..2147483648")},
    {"GeneRecordWithoutALocation", Reader::Genes,
     [](BadInputTest& t) {
         return t.written("chr1.gene", "#chr1 17 bp\nGN G ~ LO x + 3..8 2..10 ~\n> x\nGN H ~ DE no location ~\n> x\n");
     },
     QStringLiteral("%1, line 4: gene H: the record has no location (LO field), so no region to store")},
    {"GeneRecordCutOffInAKey", Reader::Genes,
     [](BadInputTest& t) { return t.written("chr1.gene", "#chr1 17 bp\nGN G ~ LO x + 3..8 2..10 ~ EB 2,6 ~ EE"); },
     QStringLiteral("%1, line 2: gene G: Failed to parse token:  EE")},
    {"GzipGeneFileWithACorruptMiddleMember", Reader::Genes,
     [](BadInputTest&) { return corpus("corrupt_member.gene.gz"); }, QStringLiteral("Corrupt compressed data in %1")},
    {"EmptyGeneFile", Reader::Genes, [](BadInputTest&) { return corpus("empty.gene"); },
     QStringLiteral("Not a valid Morv gene file: %1")},
    {"DirectoryAsGeneFile", Reader::Genes, [](BadInputTest& t) { return t.directory("chr1.gene"); },
     QStringLiteral("%1 is a directory")},
    {"UnreadableGeneFile", Reader::Genes,
     [](BadInputTest& t) { return t.unreadableCopy("chr1.gene", testDataPath(QStringLiteral("genome/chr1.gene"))); },
     QStringLiteral("Cannot read file %1: Permission denied"), true},
    // VCF files
    // Read whole, however long, and then found to be no record.
    {"VcfOfOneTenMegabyteLine", Reader::Vcf, [](BadInputTest& t) { return t.longLine("long.vcf", "chr1"); },
     QStringLiteral("%1, line 1: 1 tab-separated columns where 5 are needed")},
    {"NonNumericVcfPosition", Reader::Vcf, [](BadInputTest&) { return corpus("nonnumeric_position.vcf"); },
     QStringLiteral("%1, line 5: Invalid position: 12x (a whole number is expected)")},
    {"EmptyVcf", Reader::Vcf, [](BadInputTest&) { return corpus("empty.vcf"); },
     QStringLiteral("SNP file contains no variants: %1")},
    {"TruncatedGzipVcf", Reader::Vcf, [](BadInputTest&) { return corpus("truncated.vcf.gz"); },
     QStringLiteral("Unexpected end of compressed data in %1: the file is truncated")},
    {"GzipVcfWithACorruptMiddleMember", Reader::Vcf, [](BadInputTest&) { return corpus("corrupt_member.vcf.gz"); },
     QStringLiteral("Corrupt compressed data in %1")},
    // The PNG signature's first line is text of one column, which a VCF
    // refuses before the binary data of line 2.
    {"BinaryFileAsSimpleSnp", Reader::SimpleSnp, [](BadInputTest&) { return corpus("binary.fa"); },
     QStringLiteral("%1, line 2: Binary data where text is expected")},
    {"DirectoryAsVcf", Reader::Vcf, [](BadInputTest& t) { return t.directory("snps.vcf"); },
     QStringLiteral("%1 is a directory")},
    {"UnreadableVcf", Reader::Vcf,
     [](BadInputTest& t) {
         // The copied file is a good VCF that other cases import from, so only the missing
         // permission can make this one fail.
         return t.unreadableCopy("snps.vcf", testDataPath(QStringLiteral("snp/two_chromosomes.vcf")));
     },
     QStringLiteral("Cannot read file %1: Permission denied"), true},
    // Simple SNP files
    {"NonNumericSimpleSnpPosition", Reader::SimpleSnp, [](BadInputTest&) { return corpus("nonnumeric_position.snp"); },
     QStringLiteral("%1, line 3: Invalid position: seven (a whole number is expected)")},
    {"EmptySimpleSnpFile", Reader::SimpleSnp, [](BadInputTest&) { return corpus("empty.snp"); },
     QStringLiteral("SNP file contains no variants: %1")},
    // Genome databases
    {"OtherProgramsSQLiteFileAsGenomeDatabase", Reader::GenomeDatabase,
     [](BadInputTest&) { return corpus("foreign.sqlite"); }, QStringLiteral("Not a Morv SQLite database: %1")},
    {"VcfAsGenomeDatabase", Reader::GenomeDatabase,
     [](BadInputTest&) { return testDataPath(QStringLiteral("snp/two_chromosomes.vcf")); },
     QStringLiteral("%1: Error opening SQLite database: file is not a database!")},
    {"DirectoryAsGenomeDatabase", Reader::GenomeDatabase, [](BadInputTest& t) { return t.directory("dir.morvdb"); },
     QStringLiteral("%1: Error opening SQLite database: unable to open database file!")},
    {"UnreadableGenomeDatabase", Reader::GenomeDatabase,
     [](BadInputTest& t) { return t.unreadableCopy("copy.morvdb", t.genomeDatabase()); },
     QStringLiteral("%1: Error opening SQLite database: unable to open database file!"), true},
    // Sessions
    {"SessionTruncatedInTheMiddle", Reader::Session, [](BadInputTest& t) { return t.truncatedSession(); },
     QStringLiteral("%1: Error opening SQLite database: database disk image is malformed!")},
    {"SessionWhoseGenomeDatabaseIsADirectory", Reader::Session, [](BadInputTest& t) { return t.sessionOfDirectory(); },
     QStringLiteral("%2/moved.morvdb: Error opening SQLite database: unable to open database file!")},
    {"DirectoryAsSession", Reader::Session, [](BadInputTest& t) { return t.directory("dir.morvs"); },
     QStringLiteral("%1: Error opening SQLite database: unable to open database file!")},
    // Output folders
    {"DatabaseInAReadOnlyFolder", Reader::NewDatabase, [](BadInputTest& t) { return t.inReadOnlyFolder("new.morvdb"); },
     QStringLiteral("%1: Error opening SQLite database: unable to open database file!"), true},
    {"SessionInAReadOnlyFolder", Reader::NewSession, [](BadInputTest& t) { return t.inReadOnlyFolder("new.morvs"); },
     QStringLiteral("%1: Error opening SQLite database: unable to open database file!"), true},
};

// The generator replaces gtest's running index with the case name, giving names such as
// Corpus/BadInputTest.FailsWithItsErrorAndChangesNothingThatExisted/EmptyFasta, which a test
// filter can select.
INSTANTIATE_TEST_SUITE_P(Corpus, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Gix
