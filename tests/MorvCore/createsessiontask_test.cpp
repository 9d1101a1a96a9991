/*
 * Creates session files from a genome database and SNP files, then checks the error, the stored
 * tracks and whether a session file exists. SetUp builds a new genome for each test, create runs
 * the task on the fixture's scheduler and returns its error, empty on success, and nextSessionPath
 * hands out unused paths. Refusals fall into two groups: some come before the session file is
 * made, others after it, leaving a file without tracks. One test also moves the session together
 * with its genome to check that the session still finds it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

class CreateSessionTaskTest : public MorvCoreTest {
protected:
    void SetUp() override { genome = createGenome(); }

    QString create(const CreateSessionSettings& settings) { return tasks.run(new CreateSessionTask(settings)); }

    // Counts up from session0.morvs. Loops that create several sessions need this, because
    // creation fails on a path that is already taken. The count restarts with each test, as
    // GoogleTest builds a new fixture object for it.
    QString nextSessionPath() { return filePath(QStringLiteral("session%1.morvs").arg(sessionCount++)); }

    QString genome;
    int sessionCount = 0;
};

TEST_F(CreateSessionTaskTest, ImportsEachFileAsOneInitialTrackPerChromosome) {
    struct Case {
        const char* format;
        const char* file;
        QStringList tracks;
    };
    // An entry is the chromosome, the track and the variant names joined by commas. VCF variants
    // without an ID keep the "." of that column. In the simple format the number starts again on
    // each chromosome: chrchr1v4 is followed by chrchr2v1, not by v5.
    const std::vector<Case> cases = {
        {VariationReaderRegistry::kVcf4Format, "snp/two_chromosomes.vcf",
         {QStringLiteral("chr2 initial_track rs1,."), QStringLiteral("chr1 initial_track .,rs9")}},
        {VariationReaderRegistry::kSimpleSnpFormat, "snp/simple.snp",
         {QStringLiteral("chr1 initial_track chrchr1v1,chrchr1v2,chrchr1v3,chrchr1v4"),
          QStringLiteral("chr2 initial_track chrchr2v1")}},
    };
    for (const Case& c : cases) {
        const QString path = nextSessionPath();
        CreateSessionSettings settings = sessionSettings(path, genome, {testDataPath(QLatin1String(c.file))});
        settings.snpFormat = QLatin1String(c.format);
        EXPECT_EQ(QString(), create(settings)) << c.format;
        EXPECT_EQ(c.tracks, storedTracks(path, genome)) << c.format;
        // Created, not opened.
        EXPECT_FALSE(isOpenInPool(path));
    }
}

TEST_F(CreateSessionTaskTest, UnreadableSecondFileFailsTheTaskAndKeepsTheFirstFilesVariants) {
    const QString path = nextSessionPath();
    // The readable file comes first in the list, so its variants are already stored when the
    // missing one fails the task. In the opposite order there would be nothing to keep.
    const QString missing = filePath(QStringLiteral("missing.vcf"));
    EXPECT_EQ(QStringLiteral("Subtask {Import SNPs from missing.vcf} is failed: No such file: %1").arg(missing),
              create(sessionSettings(path, genome, {testDataPath(QStringLiteral("snp/two_chromosomes.vcf")), missing})));
    // These are the same tracks that a successful import of this file gives, so the failure
    // neither rolls them back nor cuts them short.
    EXPECT_EQ((QStringList{QStringLiteral("chr2 initial_track rs1,."), QStringLiteral("chr1 initial_track .,rs9")}),
              storedTracks(path, genome));
    // What a failed creation leaves never passes for a session.
    GixOpStatusImpl os;
    EXPECT_EQ(nullptr, Session::load(GUrl(path), os));
    EXPECT_EQ(QStringLiteral("Not a valid Morv-session file: %1").arg(path), os.getError());
}

// Built as a part file elsewhere and renamed in, the session names its genome
// from where it ends up, and finds it there after both moved together.
TEST_F(CreateSessionTaskTest, NamesItsGenomeRelativeToItsFinalPlace) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("work")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("place")));
    const QString placedGenome = filePath(QStringLiteral("place/genome.morvdb"));
    // The genome moves before the session is created, so the absolute path recorded in the session
    // is the one under "place".
    ASSERT_TRUE(QFile::rename(genome, placedGenome));
    const QString part = filePath(QStringLiteral("work/session.part"));
    const QString placed = filePath(QStringLiteral("place/session.morvs"));
    CreateSessionSettings settings =
        sessionSettings(part, placedGenome, {testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))});
    // The file is written in "work" but the relative genome path is worked out from "place".
    // Worked out from the part file, it would be "../place/genome.morvdb", which holds just as
    // long as the two directories keep their names.
    settings.finalSessionUrl = GUrl(placed);
    ASSERT_EQ(QString(), create(settings));
    ASSERT_TRUE(QFile::rename(part, placed));
    {
        // The inner scope ends the connection before the directory below is renamed, so the
        // session is not held open at its old path.
        GixOpStatusImpl os;
        GixDbiConnection session(ref(placed), false, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        // Two references are stored, the absolute path and the one relative to the session. The
        // next step makes the absolute one useless and leaves the relative one valid.
        EXPECT_EQ(placedGenome, session.dbi->getProperty(QLatin1String(Session::kDatabaseProperty), QString(), os));
        EXPECT_EQ(QStringLiteral("genome.morvdb"),
                  session.dbi->getProperty(QLatin1String(Session::kDatabaseRelativeProperty), QString(), os));
    }
    // Nothing is left at the old absolute path after this rename, so the load can succeed just by
    // resolving "genome.morvdb" next to the session. The database id, which is its file path, then
    // shows which file was opened.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("place"), QStringLiteral("moved")));
    ASSERT_EQ(QString(), loadSession(filePath(QStringLiteral("moved/session.morvs"))));
    EXPECT_EQ(filePath(QStringLiteral("moved/genome.morvdb")),
              AppContext::instance->getSession()->database()->dbi()->getDbiId());
}

TEST_F(CreateSessionTaskTest, RefusedCreationsImportNothing) {
    const QString vcf = testDataPath(QStringLiteral("snp/two_chromosomes.vcf"));
    // The line has chromosome, position, ID and reference, but no fifth column for the alternative
    // allele, hence "4 tab-separated columns where 5 are needed".
    const QString noAlt = writeFile(QStringLiteral("no_alt.vcf"), "chr1\t100\t.\tA\n");
    // A well-formed file of the wrong kind: it can be opened, so the refusal has to come from the
    // check for a genome database.
    const QString otherSession = createSession(QStringLiteral("other.morvs"), genome);
    const QString missingGenome = filePath(QStringLiteral("deleted.morvdb"));
    struct Case {
        const char* label;
        QString genome;
        QString format;
        QString snpFile;
        QString error;
        // Whether the session file is made before the refusal.
        bool fileCreated;
    };
    const QString vcf4 = QLatin1String(VariationReaderRegistry::kVcf4Format);
    // The genome is checked before the session file is made, so the last two cases leave no file.
    // A missing or unknown format and a bad record are found later, when the file already exists.
    const std::vector<Case> cases = {
        {"no format", genome, QString(), vcf, QStringLiteral("SNP format is not set"), true},
        {"unknown format", genome, QStringLiteral("GFF"), vcf,
         QStringLiteral("Subtask {Import SNPs from two_chromosomes.vcf} is failed: Can not found parser for SNP file"), true},
        {"record without ALT", genome, vcf4, noAlt,
         QStringLiteral("Subtask {Import SNPs from no_alt.vcf} is failed: %1, line 1: 4 tab-separated columns where 5 are needed")
             .arg(GUrl(noAlt).getURLString()),
         true},
        {"genome is a session", otherSession, vcf4, vcf,
         QStringLiteral("Not a valid Morv-database file: %1").arg(otherSession), false},
        {"genome deleted", missingGenome, vcf4, vcf, QStringLiteral("%1: %2").arg(missingGenome, openError(missingGenome)), false},
    };
    for (const Case& c : cases) {
        const QString path = nextSessionPath();
        CreateSessionSettings settings = sessionSettings(path, c.genome, {c.snpFile});
        settings.snpFormat = c.format;
        EXPECT_EQ(c.error, create(settings)) << c.label;
        EXPECT_EQ(c.fileCreated, QFile::exists(path)) << c.label;
        if (c.fileCreated) {
            // Read with the fixture's genome, which is also the genome of the cases that get this
            // far. An empty list shows that the refused import left no empty track behind either.
            EXPECT_EQ(QStringList(), storedTracks(path, genome)) << c.label;
        }
    }
}

// Read twice, a file would double each of its SNPs; a link to it is the
// same file.
TEST_F(CreateSessionTaskTest, TheSameSnpFileTwiceIsRefusedBeforeAnythingIsWritten) {
    // The test works on a copy so that both links can be made beside it in the temporary
    // directory. A hard link cannot cross file systems, so linking straight to the test data could
    // fail.
    const QString vcf = writeFile(QStringLiteral("calls.vcf"), fileBytes(testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))));
    const QString other = testDataPath(QStringLiteral("snp/utf8_bom.vcf"));
    const QString symbolic = filePath(QStringLiteral("symbolic.vcf"));
    const QString hard = filePath(QStringLiteral("hard.vcf"));
    ASSERT_TRUE(QFile::link(vcf, symbolic));
    // QFile::link makes a symbolic link on Unix, so the hard link needs the POSIX call, with the
    // paths encoded as the file system expects. A hard link has no target to follow: resolving
    // paths would not reveal it, and the files themselves have to be compared.
    ASSERT_EQ(0, ::link(QFile::encodeName(vcf).constData(), QFile::encodeName(hard).constData()));
    struct Case {
        QStringList snpFiles;
        QString error;
    };
    // The first case puts another file between the two equal ones, so comparing neighbours would
    // not be enough. The messages name the files in the order given, and a path repeated word for
    // word gets its own wording.
    const std::vector<Case> cases = {
        {{vcf, other, vcf}, QStringLiteral("The SNP file %1 is given twice").arg(vcf)},
        {{symbolic, vcf}, QStringLiteral("The SNP files %1 and %2 are the same file").arg(symbolic, vcf)},
        {{vcf, hard}, QStringLiteral("The SNP files %1 and %2 are the same file").arg(vcf, hard)},
    };
    for (const Case& c : cases) {
        const QString path = nextSessionPath();
        EXPECT_EQ(c.error, create(sessionSettings(path, genome, c.snpFiles)));
        // The repeat is found before the session file is made, so the path stays free for a
        // corrected attempt.
        EXPECT_FALSE(QFile::exists(path)) << c.error.toStdString();
    }
}

TEST_F(CreateSessionTaskTest, ExistingSessionFileFailsTheCreationAndStaysUntouched) {
    const QByteArray content("not to be lost");
    const QString path = writeFile(QStringLiteral("taken.morvs"), content);
    // Genome and SNP file are both good here, which leaves the taken path as the reason for the
    // refusal. Reading the bytes back shows that the file was not truncated or replaced on the way
    // to the error.
    EXPECT_EQ(QStringLiteral("File already exists: %1").arg(path),
              create(sessionSettings(path, genome, {testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))})));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(content, file.readAll());
}

} // namespace
} // namespace Gix
