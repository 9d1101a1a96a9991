/*
 * Runs the creation of a genome database from FASTA and gene files on the fixture's scheduler and
 * checks the order of the imports, the stored sequences and features, the error text and the state
 * of the file. createDatabase returns the error of the run as a string, empty on success, so one
 * comparison covers both the outcome and its reason. Two tests listen to the scheduler's state
 * signal to see the run from within, and the others look at the file afterwards. The input is two
 * small chromosomes, and the failure cases replace the files of the first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixFormat/fasta/importfastasequencetask.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/tasks/importfeaturestask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

class CreateDatabaseTaskTest : public MorvCoreTest {};

TEST_F(CreateDatabaseTaskTest, ImportsEachChromosomeBeforeTheNextAndEveryImportSucceeds) {
    // "start"/"end" of every import as the scheduler moves it, with the
    // error it ended with.
    QStringList events;
    // The listener has to be in place before createDatabase runs, because the events are gathered
    // while the tasks change state and cannot be read back later.
    QObject::connect(&tasks.scheduler(), &TaskScheduler::si_stateChanged, [&](Task* task) {
        // The imports are nested in other tasks that report their states on the same signal, so
        // anything but the two import types is dropped to keep the list to the actual file reads.
        if (qobject_cast<ImportFastaSequenceTask*>(task) == nullptr && qobject_cast<ImportFeaturesTask*>(task) == nullptr) {
            return;
        }
        if (task->getState() == TaskState::Running) {
            events.append(QStringLiteral("start ") + task->getTaskName());
        } else if (task->isFinished()) {
            // The space before the error is added even when the error is empty, which is why the
            // expected "end" entries close with a space. An import that failed would show its
            // message there and break the comparison.
            events.append(QStringLiteral("end ") + task->getTaskName() + QLatin1Char(' ') + task->getError());
        }
    });
    const QString path = filePath(QStringLiteral("genome.morvdb"));
    ASSERT_EQ(QString(), createDatabase(path, twoChromosomes()));

    const auto fasta = [&](const char* alias) {
        return QStringLiteral("Import FASTA file %1").arg(testDataPath(QStringLiteral("genome/%1.fa").arg(QLatin1String(alias))));
    };
    const auto features = [&](const char* alias) {
        return QStringLiteral("Import features from %1").arg(testDataPath(QStringLiteral("genome/%1.gene").arg(QLatin1String(alias))));
    };
    // The list is compared in order, so this pins down that a chromosome's features start after
    // its sequence has ended, and that chr2 starts after the features of chr1 have ended. Two
    // imports running at once would put two "start" entries next to each other.
    EXPECT_EQ((QStringList{QStringLiteral("start ") + fasta("chr1"), QStringLiteral("end ") + fasta("chr1") + QLatin1Char(' '),
                           QStringLiteral("start ") + features("chr1"), QStringLiteral("end ") + features("chr1") + QLatin1Char(' '),
                           QStringLiteral("start ") + fasta("chr2"), QStringLiteral("end ") + fasta("chr2") + QLatin1Char(' '),
                           QStringLiteral("start ") + features("chr2"), QStringLiteral("end ") + features("chr2") + QLatin1Char(' ')}),
              events);
}

// chr2.gene names "elsewhere" in its header; listed under chr2 it goes on
// the sequence the FASTA import named chr2, whose own header says
// chromosome_two.
TEST_F(CreateDatabaseTaskTest, StoresSequencesUnderTheirAliasesAndGenesOnTheSequenceOfTheirInput) {
    const QString path = createGenome();
    // An entry is the alias, the bases and the full header line, so the alias given with the input
    // and the name in the file can differ, as they do for chr2.
    EXPECT_EQ((QStringList{QStringLiteral("chr1 ACGTACGTACGGCCAAT >chr1 first test chromosome"),
                           QStringLiteral("chr2 TTTTAAAACC >chromosome_two")}),
              storedSequences(path));
    // The two numbers are start and length. GENE1 at 2 with length 9 covers 2 to 10; its parts at
    // 2 with 3 and 7 with 4 cover 2 to 4 and 7 to 10, and its CDS at 3 with 6 covers 3 to 8.
    EXPECT_EQ((QStringList{
                  QStringLiteral("chr1 GENE1 + 2 9 name=GENE1,note=first gene,accession=ACC1"),
                  QStringLiteral("chr1 GENE1> + 2 3 "),
                  QStringLiteral("chr1 GENE1> + 3 6 name=CDS"),
                  QStringLiteral("chr1 GENE1> + 7 4 "),
                  QStringLiteral("chr1 GENE2 - 11 6 name=GENE2,note=second gene"),
                  QStringLiteral("chr1 GENE2> - 11 6 "),
                  QStringLiteral("chr1 GENE2> - 12 3 name=CDS"),
                  QStringLiteral("chr2 GENE3 - 1 6 name=GENE3"),
                  QStringLiteral("chr2 GENE3> - 1 2 "),
                  QStringLiteral("chr2 GENE3> - 2 4 name=CDS"),
                  QStringLiteral("chr2 GENE3> - 4 3 "),
              }),
              storedFeatures(path));
    GixOpStatusImpl os;
    EXPECT_NE(nullptr, Database::load(GUrl(path), os));
    EXPECT_EQ(QString(), os.getError());
}

// Any failed import fails the creation; the error names the chromosome, the
// import with its file, and why. The chromosomes after it are not imported.
TEST_F(CreateDatabaseTaskTest, FailedImportFailsTheCreationNamingTheFile) {
    const QString missingFasta = filePath(QStringLiteral("missing.fa"));
    // Both headers have chrA as their first word and differ after it, so the clash comes from that
    // word and not from the whole header line.
    const QString twiceNamed = writeFile(QStringLiteral("twice_named.fa"), ">chrA one\nAA\n>chrA two\nCC\n");
    const QString missingGenes = filePath(QStringLiteral("missing.gene"));
    const QString headerOnly = writeFile(QStringLiteral("header_only.gene"), "#chr1 17 bp\n");
    const QString badRegion = writeFile(QStringLiteral("bad_region.gene"), "#chr1 17 bp\nGN G ~ LO x + 1..3 9..2 ~ > end\n");
    const QString chr1Fasta = testDataPath(QStringLiteral("genome/chr1.fa"));
    struct Case {
        QString fasta;
        QString genes;
        QString failedImport;
        QString error;
    };
    // The first two cases fail in the FASTA import and need no gene file. The other three use the
    // good chr1 sequence, since the feature import is not reached until the sequence is in.
    const std::vector<Case> cases = {
        {missingFasta, QString(), QStringLiteral("Import FASTA file %1").arg(missingFasta),
         QStringLiteral("No such file: %1").arg(missingFasta)},
        {twiceNamed, QString(), QStringLiteral("Import FASTA file %1").arg(twiceNamed),
         QStringLiteral("%1: a second record named chrA; chromosome names must be unique").arg(twiceNamed)},
        {chr1Fasta, missingGenes, QStringLiteral("Import features from %1").arg(missingGenes),
         QStringLiteral("No such file: %1").arg(missingGenes)},
        {chr1Fasta, headerOnly, QStringLiteral("Import features from %1").arg(headerOnly),
         QStringLiteral("Empty record found! %1").arg(headerOnly)},
        {chr1Fasta, badRegion, QStringLiteral("Import features from %1").arg(badRegion),
         QStringLiteral("%1, line 2: gene G: Negative region length: 9..2").arg(badRegion)},
    };
    int round = 0;
    for (const Case& c : cases) {
        // A new name per round is needed because creation refuses a path that already exists, and
        // a failed round leaves its file behind.
        const QString path = filePath(QStringLiteral("genome%1.morvdb").arg(round++));
        // Just the first chromosome is spoilt. The second keeps its good files, so its absence
        // later shows that the run stopped and not that chr2 could not be read.
        QList<ChromosomeInput> inputs = twoChromosomes();
        inputs[0].fastaUrl = GUrl(c.fasta);
        inputs[0].annotationUrls.clear();
        if (!c.genes.isEmpty()) {
            inputs[0].annotationUrls.append(GUrl(c.genes));
        }
        // The outer subtask is named after the FASTA file without its directory, even when the
        // gene file is at fault: a missing.gene failure reads "Import chr1.fa" outside and "Import
        // features from" with the full path inside. Passing the three strings in one arg call
        // keeps a percent sign in a path from being taken as a placeholder.
        EXPECT_EQ(QStringLiteral("Subtask {Import %1} is failed: Subtask {%2} is failed: %3")
                      .arg(QFileInfo(c.fasta).fileName(), c.failedImport, c.error),
                  createDatabase(path, inputs));
        for (const QString& sequence : storedSequences(path)) {
            EXPECT_FALSE(sequence.startsWith(QLatin1String("chr2"))) << c.failedImport.toStdString();
        }
        // What a failed creation leaves never passes for a genome database.
        GixOpStatusImpl os;
        EXPECT_EQ(nullptr, Database::load(GUrl(path), os));
        EXPECT_EQ(QStringLiteral("Not a valid Morv-database file: %1").arg(path), os.getError());
    }
}

// Between two imports, when no import holds the file, it is neither a genome
// database yet nor free for another run to take for a killed run's leftover.
TEST_F(CreateDatabaseTaskTest, TheMarkerComesLastAndTheFileStaysHeldUntilThen) {
    const QString path = filePath(QStringLiteral("genome.morvdb"));
    QStringList betweenImports;
    // A lambda connected without a receiver object is called directly, so the probe runs inside
    // the signal and sees the file as it is at that moment, before the scheduler goes on to the
    // next import.
    QObject::connect(&tasks.scheduler(), &TaskScheduler::si_stateChanged, [&](Task* task) {
        if (qobject_cast<ImportFastaSequenceTask*>(task) == nullptr || !task->isFinished()) {
            return;
        }
        GixOpStatusImpl os;
        Database::load(GUrl(path), os);
        // The flag is printed as 0 or 1. Had the load succeeded, the error part would be empty and
        // the entry would begin with the comma.
        betweenImports.append(QStringLiteral("%1, stale %2")
                                  .arg(os.getError())
                                  .arg(DatabaseFileReplacement::isStalePartFile(path)));
    });
    ASSERT_EQ(QString(), createDatabase(path, twoChromosomes()));
    const QString unmarked = QStringLiteral("Not a valid Morv-database file: %1, stale 0").arg(path);
    // One entry comes from each chromosome's FASTA import. The second is taken when both sequences
    // are in but the features of chr2 are still to come, so a marker written too early would show
    // up here.
    EXPECT_EQ((QStringList{unmarked, unmarked}), betweenImports);
    GixOpStatusImpl os;
    EXPECT_NE(nullptr, Database::load(GUrl(path), os));
    EXPECT_EQ(QString(), os.getError());
    // Asked after the load as well as the creation, so a connection left behind by either would be
    // noticed.
    EXPECT_FALSE(isOpenInPool(path));
}

TEST_F(CreateDatabaseTaskTest, ExistingFileFailsTheCreationAndStaysUntouched) {
    const QByteArray content("not to be lost");
    const QString path = writeFile(QStringLiteral("genome.morvdb"), content);
    // The content is no database at all, yet the error speaks of the existing file, so the refusal
    // does not depend on what the file holds.
    EXPECT_EQ(QStringLiteral("File already exists: %1").arg(path), createDatabase(path, twoChromosomes()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(content, file.readAll());
}

} // namespace
} // namespace Gix
