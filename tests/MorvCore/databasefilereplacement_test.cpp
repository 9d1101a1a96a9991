/*
 * Drives DatabaseFileReplacement against genome files on disk, from choosing a part file to
 * swapping it in for the target. In each test prepare() has to come first: it clears stale part
 * files and either picks the path for the new genome or refuses the target. The creation test then
 * hands that path to a CreateDatabaseTask and ties the replacement to the task before running it.
 * Where the target must stay untouched, its bytes are read beforehand and compared afterwards.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QPointer>

#include <optional>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/filereplacement.h"
#include "MorvCore/database.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

class DatabaseFileReplacementTest : public MorvCoreTest {
protected:
    // A database file of the system that carries no marker, as a killed
    // creation leaves it.
    void writeUnmarkedDatabase(const QString& path) {
        // The connection is a temporary that ends with its own statement, so it no longer holds
        // the file when the helper returns. A case that needs a held file has to open it again.
        GixOpStatusImpl os;
        GixDbiConnection(ref(path), true, os);
        // A fatal failure here leaves only this helper, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }
};

TEST_F(DatabaseFileReplacementTest, PrepareRemovesTheTargetsStalePartFilesAndKeepsLiveOnes) {
    enum class Kind { UnlockedDatabase, LockedDatabase, Text, EmptyAnHourOld, EmptyJustMade };
    struct Case {
        const char* name;
        Kind kind;
        bool removed;
    };
    // A part file's name has six characters between the target's name and .part. The abcDEFG entry
    // has seven, so it must survive although its content is the same kind of text that is removed
    // under a matching name.
    const std::vector<Case> cases = {
        {".genome.morvdb.abcDEF.part", Kind::UnlockedDatabase, true},
        {".genome.morvdb.ghiJKL.part", Kind::LockedDatabase, false},
        {".genome.morvdb.mnoPQR.part", Kind::Text, true},
        {".genome.morvdb.stuVWX.part", Kind::EmptyAnHourOld, true},
        {".genome.morvdb.yzABCD.part", Kind::EmptyJustMade, false},
        // Not this target's part files.
        {".other.morvdb.abcDEF.part", Kind::UnlockedDatabase, false},
        {".genome.morvdb.abcDEFG.part", Kind::Text, false},
        {".genome.morvdb.backup", Kind::UnlockedDatabase, false},
    };
    const QString target = createGenome(QStringLiteral("genome.morvdb"));
    const QByteArray targetBytes = fileBytes(target);
    // Declared outside the loop so that the connection of the locked case is still open when
    // prepare() runs.
    std::optional<GixDbiConnection> held;
    for (const Case& c : cases) {
        const QString path = filePath(QLatin1String(c.name));
        switch (c.kind) {
            case Kind::UnlockedDatabase:
                ASSERT_NO_FATAL_FAILURE(writeUnmarkedDatabase(path));
                break;
            case Kind::LockedDatabase: {
                ASSERT_NO_FATAL_FAILURE(writeUnmarkedDatabase(path));
                GixOpStatusImpl os;
                held.emplace(ref(path), false, os);
                ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
                break;
            }
            case Kind::Text:
                writeFile(QLatin1String(c.name), "someone's notes\n");
                break;
            case Kind::EmptyAnHourOld: {
                writeFile(QLatin1String(c.name), QByteArray());
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Qt sets a file time only on an open file. Moving the time back 3600 seconds is
                // the sole difference from the EmptyJustMade case, so age alone decides between
                // the two.
                ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                             QFileDevice::FileModificationTime));
                break;
            }
            case Kind::EmptyJustMade:
                writeFile(QLatin1String(c.name), QByteArray());
                break;
        }
    }

    DatabaseFileReplacement replacement(target);
    GixOpStatusImpl os;
    replacement.prepare(os);
    ASSERT_EQ(QString(), os.getError());
    // The checks do not stop at the first mismatch, so one run reports each wrongly kept or
    // removed file by name.
    for (const Case& c : cases) {
        EXPECT_EQ(c.removed, !QFile::exists(filePath(QLatin1String(c.name)))) << c.name;
    }
    EXPECT_EQ(targetBytes, fileBytes(target));
    // Chosen, not made: the creation makes it.
    EXPECT_TRUE(QFileInfo(replacement.partPath()).fileName().startsWith(QLatin1String(".genome.morvdb.")));
    EXPECT_FALSE(QFile::exists(replacement.partPath()));
}

TEST_F(DatabaseFileReplacementTest, ATargetThatAConnectionHoldsOpenIsRefused) {
    const QString target = createGenome(QStringLiteral("genome.morvdb"));
    const QByteArray targetBytes = fileBytes(target);
    {
        GixOpStatusImpl openStatus;
        GixDbiConnection elsewhere(ref(target), false, openStatus);
        ASSERT_FALSE(openStatus.hasError()) << openStatus.getError().toStdString();
        DatabaseFileReplacement replacement(target);
        GixOpStatusImpl os;
        replacement.prepare(os);
        EXPECT_EQ(QStringLiteral("%1 is open in another Morv window").arg(target), os.getError());
        // A refused prepare() leaves no part path that a caller could go on to build into.
        EXPECT_EQ(QString(), replacement.partPath());
    }
    EXPECT_EQ(targetBytes, fileBytes(target));
    // The connection ended with the block above, so the same target is now accepted: the refusal
    // hung on the open connection and left nothing behind.
    DatabaseFileReplacement replacement(target);
    GixOpStatusImpl os;
    replacement.prepare(os);
    EXPECT_EQ(QString(), os.getError());
}

// The task owns the replacement: its end, not anyone watching it, decides
// whether the new file replaces the old one.
TEST_F(DatabaseFileReplacementTest, AFollowedCreationReplacesTheTargetOnlyWhenItSucceeds) {
    const QString chr1 = testDataPath(QStringLiteral("genome/chr1.fa"));
    struct Case {
        const char* label;
        QString fasta;
        bool replaced;
    };
    // The failing case runs first, while the target is still the genome made above; the succeeding
    // one then replaces it. Nothing here writes missing.fa, so that creation has no input to read.
    const std::vector<Case> cases = {
        {"failed", filePath(QStringLiteral("missing.fa")), false},
        {"succeeded", chr1, true},
    };
    const QString target = createGenome(QStringLiteral("genome.morvdb"));
    for (const Case& c : cases) {
        const QByteArray before = fileBytes(target);
        auto* replacement = new DatabaseFileReplacement(target);
        GixOpStatusImpl os;
        replacement->prepare(os);
        ASSERT_EQ(QString(), os.getError()) << c.label;
        const ChromosomeInput input{QStringLiteral("chr1"), GUrl(c.fasta), {}};
        auto* task = new CreateDatabaseTask(CreateDatabaseSettings{GUrl(replacement->partPath()), {input}, {}});
        replacement->followTask(task);
        // The replacement is gone once the task has ended, so the raw pointer must not be used
        // after the run. QPointer turns null when its object is destroyed, which makes the
        // deletion itself testable.
        const QPointer<DatabaseFileReplacement> watched(replacement);
        // run() gives the error text, so the failed case expects a non-empty string and the
        // succeeded one an empty string.
        EXPECT_EQ(!c.replaced, !tasks.run(task).isEmpty()) << c.label;
        EXPECT_TRUE(watched.isNull()) << c.label;
        EXPECT_EQ(QStringList(), FileReplacement::partFilesOf(target)) << c.label;
        if (c.replaced) {
            // The old genome had chr2 as well.
            const QStringList sequences = storedSequences(target);
            // Fatal, because first() on an empty list would be invalid.
            ASSERT_EQ(1, sequences.size());
            EXPECT_TRUE(sequences.first().startsWith(QLatin1String("chr1 "))) << sequences.first().toStdString();
            GixOpStatusImpl loadStatus;
            EXPECT_NE(nullptr, Database::load(GUrl(target), loadStatus)) << loadStatus.getError().toStdString();
        } else {
            EXPECT_EQ(before, fileBytes(target)) << c.label;
        }
    }
}

} // namespace
} // namespace Gix
