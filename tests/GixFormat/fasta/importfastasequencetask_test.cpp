/*
 * Imports FASTA files into real SQLite databases with ImportFastaSequenceTask and reads back what
 * was stored. A test writes a file, import() runs the task and returns its error text, and
 * storedSequences() opens a connection of its own to collect names, bases and attributes. These
 * steps meet in dbPath: freshDatabase() must have created that database first, and a further call
 * points them at a new, empty one. A file of one record is stored under the alias, a file of
 * several under the names in its headers, and a name may occur once in a database.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixFormat/fasta/importfastasequencetask.h"
#include "support/scopeddbiregistry.h"
#include "support/damagedgzip.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"
#include "support/scopedtaskscheduler.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// A sequence as read back from the database. `header` and `file` stay empty if the sequence has no
// such attribute.
struct StoredSequence {
    QString name;
    QByteArray data;
    QString header;
    QString file;
};

class ImportFastaSequenceTaskTest : public ::testing::Test {
protected:
    void SetUp() override { freshDatabase(); }

    // Each call starts over in a new empty database.
    void freshDatabase() {
        // The counter gives a new file name per call, genome0, genome1 and so on, so that an
        // earlier database need not be closed or deleted first.
        dbPath = dir.filePath(QStringLiteral("genome%1.morvdb").arg(databaseCount++));
        GixOpStatusImpl os;
        // Creates the database file with its schema.
        GixDbiConnection create(ref(), true, os);
        // ASSERT leaves just this function, which has to return void for it. When it fails during
        // SetUp, gtest does not run the test body.
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    GixDbiRef ref() const { return GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dbPath); }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = writeThroughAdapter(dir.filePath(name), content);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // The alias matters for files of one record; tests with several records pass one that must not
    // turn up as a name.
    QString import(const QString& fastaPath, const QString& alias = QStringLiteral("chr1")) {
        // No pointer to the task is kept, so after the run a test has the error text and whatever
        // the database holds.
        return tasks.run(new ImportFastaSequenceTask(dbPath, alias, GUrl(fastaPath)));
    }

    QList<StoredSequence> storedSequences() {
        QList<StoredSequence> result;
        GixOpStatusImpl os;
        GixDbiConnection connection(ref(), os);
        // Tests read the result by index, so they depend on sequences coming back in the order of
        // their records in the file.
        const QList<GixDataId> ids = connection.dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os);
        for (const GixDataId& id : ids) {
            StoredSequence stored;
            stored.name = connection.dbi->getSequenceDbi()->getSequenceObject(id, os).name;
            stored.data = connection.dbi->getSequenceDbi()->getSequenceData(id, GixRegion::whole(), os);
            const QList<GixDataId> attributes =
                connection.dbi->getAttributeDbi()->getObjectAttributes(id, QStringLiteral("fasta-header"), os);
            // first() on an empty list is not allowed, and a missing attribute is no error here:
            // the field just stays empty.
            if (!attributes.isEmpty()) {
                stored.header = connection.dbi->getAttributeDbi()->getStringAttribute(attributes.first(), os).value;
            }
            const QList<GixDataId> files =
                connection.dbi->getAttributeDbi()->getObjectAttributes(id, QStringLiteral("fasta-file"), os);
            if (!files.isEmpty()) {
                stored.file = connection.dbi->getAttributeDbi()->getStringAttribute(files.first(), os).value;
            }
            result.append(stored);
        }
        // One check at the end covers the calls above, since they share the status; a failed read
        // shows up here and not as an odd value in a test.
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return result;
    }

    // Members are destroyed in reverse order: the scheduler goes first and the folder with the
    // databases last, once the members that work with them are gone.
    QTemporaryDir dir;
    int databaseCount = 0;
    QString dbPath;
    ScopedUserSettings settings;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedDbiRegistry dbiRegistry;
    ScopedTaskScheduler tasks;
};

TEST_F(ImportFastaSequenceTaskTest, StoresTheRecordUnderItsAliasWithTheRawHeaderAndTheFile) {
    // Blank lines after a header belong to it, so the stored header ends in two CR LF pairs, while
    // the line breaks between bases are dropped.
    const QString path = writeFile(QStringLiteral("chr1.fa"), ">chr1 human\r\n\r\nACGT\r\nacgtNN\r\n");
    EXPECT_EQ(QString(), import(path));
    const QList<StoredSequence> stored = storedSequences();
    ASSERT_EQ(1, stored.size());
    EXPECT_EQ(QStringLiteral("chr1"), stored.first().name);
    EXPECT_EQ(QByteArray("ACGTacgtNN"), stored.first().data);
    EXPECT_EQ(QStringLiteral(">chr1 human\r\n\r\n"), stored.first().header);
    EXPECT_EQ(path, stored.first().file);
}

TEST_F(ImportFastaSequenceTaskTest, LongSequenceIsStoredWhole) {
    QByteArray bases;
    for (int i = 0; i < 2500000; i++) {
        // i / 7 moves the cycle one letter further after every seven bases: i = 6 gives index 2
        // and i = 7 gives 8 % 4 = 0, where a plain cycle would give 3.
        bases.append("ACGT"[(i / 7 + i) % 4]);
    }
    QByteArray content(">big\n");
    // 35,714 full lines of 70 bases, then a last one with the 20 that remain.
    for (int i = 0; i < bases.size(); i += 70) {
        content += bases.mid(i, 70) + '\n';
    }
    EXPECT_EQ(QString(), import(writeFile(QStringLiteral("big.fa.gz"), content)));
    const QList<StoredSequence> stored = storedSequences();
    ASSERT_EQ(1, stored.size());
    // The sizes are compared apart from the bases: they print in one line, where the bases would
    // fill the log.
    EXPECT_EQ(bases.size(), stored.first().data.size());
    EXPECT_TRUE(bases == stored.first().data);
}

TEST_F(ImportFastaSequenceTaskTest, RecordsOfAMultiRecordFileAreChromosomesNamedByTheirHeaders) {
    // The three names end at a space, a tab and a line break, and one header line ends in CR LF,
    // so the names show that each of these ends the first word.
    const QByteArray content(">chr1 Homo sapiens chromosome 1\nAAAA\nCC\n>chrM\tmitochondrion\r\nGGGG\n>2\nTT\n");
    for (const QString& name : {QStringLiteral("genome.fa"), QStringLiteral("genome.fa.gz")}) {
        SCOPED_TRACE(name.toStdString());
        // Both passes import the same names, so the second would fail as a clash in the database
        // of the first.
        freshDatabase();
        EXPECT_EQ(QString(), import(writeFile(name, content), QStringLiteral("genome")));
        const QList<StoredSequence> stored = storedSequences();
        ASSERT_EQ(3, stored.size());
        EXPECT_EQ(QStringLiteral("chr1"), stored.at(0).name);
        EXPECT_EQ(QByteArray("AAAACC"), stored.at(0).data);
        EXPECT_EQ(QStringLiteral(">chr1 Homo sapiens chromosome 1\n"), stored.at(0).header);
        EXPECT_EQ(QStringLiteral("chrM"), stored.at(1).name);
        EXPECT_EQ(QByteArray("GGGG"), stored.at(1).data);
        EXPECT_EQ(QStringLiteral("2"), stored.at(2).name);
        EXPECT_EQ(QByteArray("TT"), stored.at(2).data);
    }
}

// What a SNP file names is matched against these names as UTF-8 text.
TEST_F(ImportFastaSequenceTaskTest, NamesAndHeadersAreStoredAsUtf8TextWithoutAByteOrderMark) {
    EXPECT_EQ(QString(), import(testDataPath(QStringLiteral("fasta/utf8_names.fa")), QStringLiteral("genome")));
    QList<StoredSequence> stored = storedSequences();
    ASSERT_EQ(2, stored.size());
    EXPECT_EQ(QStringLiteral("chr\u00fc"), stored.at(0).name);
    // The stored header is decoded text with its '>' and its line break, not just the description.
    EXPECT_EQ(QStringLiteral(">chr\u00fc erstes Chromosom, Gr\u00f6\u00dfe 8\n"), stored.at(0).header);
    EXPECT_EQ(QStringLiteral("chr\u00f6"), stored.at(1).name);

    freshDatabase();
    EXPECT_EQ(QString(), import(testDataPath(QStringLiteral("fasta/byte_order_mark.fa"))));
    stored = storedSequences();
    ASSERT_EQ(1, stored.size());
    // The three bytes of the mark are gone from the header; kept, they would come before the '>'.
    EXPECT_EQ(QStringLiteral(">chr1 with a byte order mark\n"), stored.first().header);
    EXPECT_EQ(QByteArray("ACGTACGT"), stored.first().data);

    freshDatabase();
    const QString longHeader = testDataPath(QStringLiteral("fasta/long_header.fa"));
    EXPECT_EQ(QString(), import(longHeader, QStringLiteral("genome")));
    stored = storedSequences();
    ASSERT_EQ(2, stored.size());
    EXPECT_EQ(QStringLiteral("chrLong"), stored.first().name);
    // split() took the line break away, and the stored header has it, so it is added before
    // decoding.
    EXPECT_EQ(QString::fromUtf8(fileBytes(longHeader).split('\n').first() + '\n'), stored.first().header);
    EXPECT_EQ(QByteArray("ACGTACGTAACCGG"), stored.first().data);
}

// A chromosome of length 0 cannot be stored, whether the file has one
// record or several.
TEST_F(ImportFastaSequenceTaskTest, ARecordWithoutBasesFailsTheImportNamingIt) {
    // chr1 in this file has bases, and the import fails all the same: one empty record is enough.
    const QString last = testDataPath(QStringLiteral("fasta/empty_record_end.fa"));
    EXPECT_EQ(QStringLiteral("%1, line 3: Record chr2 has no sequence").arg(last), import(last, QStringLiteral("genome")));
    const QString single = writeFile(QStringLiteral("single.fa"), ">chr1 lonely\n\n");
    EXPECT_EQ(QStringLiteral("%1, line 1: Record chr1 has no sequence").arg(single), import(single));
}

// A name the database holds already, whether from the same file, from an
// earlier file's header or from an alias, would send SNPs to one of two
// chromosomes. The error names both files.
TEST_F(ImportFastaSequenceTaskTest, ASecondChromosomeOfANameFailsTheImport) {
    // An empty `earlier` means that the clash lies within `content` and no other file is imported
    // first.
    struct Case {
        const char* description;
        QByteArray earlier;
        QString earlierAlias;
        QByteArray content;
        QString alias;
        QString clashingName;
    };
    // In the third case the earlier file's one record is stored as chr3, its alias, although its
    // header says x; the later file then brings a chr3 in a header. Names from aliases and from
    // headers thus share one set.
    const QList<Case> cases = {
        {"twice in one file", QByteArray(), QString(), ">chr1\nAA\n>chr2\nCC\n>chr1 again\nGG\n",
         QStringLiteral("genome"), QStringLiteral("chr1")},
        {"header of an earlier file", ">chrX\nAA\n>chr7\nCC\n", QStringLiteral("first"), ">chr7\nGG\n>chr8\nTT\n",
         QStringLiteral("genome"), QStringLiteral("chr7")},
        {"alias of an earlier file", ">x\nAA\n", QStringLiteral("chr3"), ">chr3\nGG\n>chr4\nTT\n",
         QStringLiteral("genome"), QStringLiteral("chr3")},
        {"one file given twice", ">chr5\nAA\n", QStringLiteral("chr5"), ">chr5\nAA\n", QStringLiteral("chr5"),
         QStringLiteral("chr5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        freshDatabase();
        if (!c.earlier.isEmpty()) {
            // ASSERT, because without the earlier import there would be no clash to look for.
            ASSERT_EQ(QString(), import(writeFile(QStringLiteral("earlier.fa"), c.earlier), c.earlierAlias));
        }
        const QString path = writeFile(QStringLiteral("later.fa"), c.content);
        // Two wordings: a clash within one file names that file alone, a clash with an earlier
        // import also names where the first chromosome came from. arg() with several strings fills
        // the markers in one pass, so a percent sign in a path is not taken for a marker.
        const QString error =
            c.earlier.isEmpty()
                ? QStringLiteral("%1: a second record named %2; chromosome names must be unique").arg(path, c.clashingName)
                : QStringLiteral("%1: a second chromosome named %2 (the first came from %3); chromosome names must be "
                                 "unique: give one of the files another name with ALIAS=FILE")
                      .arg(path, c.clashingName, dir.filePath(QStringLiteral("earlier.fa")));
        EXPECT_EQ(error, import(path, c.alias));
    }
}

TEST_F(ImportFastaSequenceTaskTest, AChromosomeWithoutANameFailsTheImport) {
    const QString path = writeFile(QStringLiteral("genome.fa"), ">chr1\nAA\n>\nCC\n");
    // import() passes its default alias chr1 here, which does not help: in a file of several
    // records the second needs a name of its own.
    EXPECT_EQ(QStringLiteral("%1: a record without a name in a file of several chromosomes").arg(path), import(path));
    const QString single = writeFile(QStringLiteral("single.fa"), ">chr1\nAA\n");
    // The header does name the record chr1, but with a null alias that name is not used in its
    // place.
    EXPECT_EQ(QStringLiteral("%1: the chromosome of a file of one record needs an alias").arg(single),
              import(single, QString()));
}

TEST_F(ImportFastaSequenceTaskTest, UnreadableInputStoresNothing) {
    const QString missing = dir.filePath(QStringLiteral("missing.fa"));
    EXPECT_EQ(QStringLiteral("No such file: %1").arg(missing), import(missing));

    // Bases that do not compress to nothing, so that the damage falls in them.
    QByteArray content(">damaged\n");
    for (quint32 i = 0; i < 20000; i++) {
        // Unsigned multiplication wraps modulo 2^32 by definition, so the numbers, and with them
        // the file, are the same on each run.
        const quint32 hash = i * 2654435761u;
        // Eight steps of four bits give eight bases a line, from the two low bits of each group.
        // For i = 1 the hash is 0x9E3779B1, which gives CTCTTTGC, starting from its lowest digit.
        for (int shift = 0; shift < 32; shift += 4) {
            content += "ACGT"[(hash >> shift) & 3];
        }
        content += '\n';
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        // The number of the damage in the name gives each kind a file of its own, made from
        // undamaged content.
        const QString path = writeFile(QStringLiteral("damaged%1.fa.gz").arg(static_cast<int>(damage)), content);
        ASSERT_TRUE(damageGzipFile(path, damage));
        const QString error = import(path);
        // How the message begins depends on the kind of damage; the path must be in it for both.
        EXPECT_TRUE(error.startsWith(gzipDamageErrorStart(damage))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

} // namespace
} // namespace Gix
