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

struct StoredSequence {
    QString name;
    QByteArray data;
    QString header;
};

class ImportFastaSequenceTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbPath = dir.filePath(QStringLiteral("genome.morvdb"));
        GixOpStatusImpl os;
        // Creates the database file with its schema.
        GixDbiConnection create(ref(), true, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    GixDbiRef ref() const { return GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dbPath); }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = writeThroughAdapter(dir.filePath(name), content);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    QString import(const QString& fastaPath, const QString& alias = QStringLiteral("chr1")) {
        return tasks.run(new ImportFastaSequenceTask(dbPath, alias, GUrl(fastaPath)));
    }

    QList<StoredSequence> storedSequences() {
        QList<StoredSequence> result;
        GixOpStatusImpl os;
        GixDbiConnection connection(ref(), os);
        const QList<GixDataId> ids = connection.dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os);
        for (const GixDataId& id : ids) {
            StoredSequence stored;
            stored.name = connection.dbi->getSequenceDbi()->getSequenceObject(id, os).name;
            stored.data = connection.dbi->getSequenceDbi()->getSequenceData(id, GixRegion::whole(), os);
            const QList<GixDataId> attributes =
                connection.dbi->getAttributeDbi()->getObjectAttributes(id, QStringLiteral("fasta-header"), os);
            if (!attributes.isEmpty()) {
                stored.header = connection.dbi->getAttributeDbi()->getStringAttribute(attributes.first(), os).value;
            }
            result.append(stored);
        }
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return result;
    }

    QTemporaryDir dir;
    QString dbPath;
    ScopedUserSettings settings;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedDbiRegistry dbiRegistry;
    ScopedTaskScheduler tasks;
};

TEST_F(ImportFastaSequenceTaskTest, StoresTheRecordUnderItsAliasWithTheRawHeader) {
    EXPECT_EQ(QString(), import(writeFile(QStringLiteral("chr1.fa"), ">chr1 human\r\n\r\nACGT\r\nacgtNN\r\n")));
    const QList<StoredSequence> stored = storedSequences();
    ASSERT_EQ(1, stored.size());
    EXPECT_EQ(QStringLiteral("chr1"), stored.first().name);
    EXPECT_EQ(QByteArray("ACGTacgtNN"), stored.first().data);
    EXPECT_EQ(QStringLiteral(">chr1 human\r\n\r\n"), stored.first().header);
}

TEST_F(ImportFastaSequenceTaskTest, LongSequenceIsStoredWhole) {
    QByteArray bases;
    for (int i = 0; i < 2500000; i++) {
        bases.append("ACGT"[(i / 7 + i) % 4]);
    }
    QByteArray content(">big\n");
    for (int i = 0; i < bases.size(); i += 70) {
        content += bases.mid(i, 70) + '\n';
    }
    EXPECT_EQ(QString(), import(writeFile(QStringLiteral("big.fa.gz"), content)));
    const QList<StoredSequence> stored = storedSequences();
    ASSERT_EQ(1, stored.size());
    EXPECT_EQ(bases.size(), stored.first().data.size());
    EXPECT_TRUE(bases == stored.first().data);
}

TEST_F(ImportFastaSequenceTaskTest, SecondRecordFailsTheImportAfterStoringItsHeader) {
    const QString path = writeFile(QStringLiteral("two.fa"), ">first\nAAAA\n>second\nCCCC\n");
    EXPECT_EQ(QStringLiteral("FASTA file contains multiple sequences: %1").arg(path), import(path, QStringLiteral("chrA")));
    const QList<StoredSequence> stored = storedSequences();
    ASSERT_EQ(2, stored.size());
    EXPECT_EQ(QStringLiteral("chrA"), stored.at(0).name);
    EXPECT_EQ(QByteArray("AAAA"), stored.at(0).data);
    EXPECT_EQ(QStringLiteral(">second\n"), stored.at(1).name);
    EXPECT_EQ(QByteArray(), stored.at(1).data);
}

TEST_F(ImportFastaSequenceTaskTest, UnreadableInputStoresNothing) {
    const QString missing = dir.filePath(QStringLiteral("missing.fa"));
    EXPECT_EQ(QStringLiteral("Failed to detect IO adapter for %1").arg(missing), import(missing));

    QByteArray content(">damaged\n");
    for (int i = 0; i < 20000; i++) {
        content += QByteArray::number(i * 2654435761u % 1000003) + "ACGT\n";
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        const QString path = writeFile(QStringLiteral("damaged%1.fa.gz").arg(static_cast<int>(damage)), content);
        ASSERT_TRUE(damageGzipFile(path, damage));
        const QString error = import(path);
        EXPECT_TRUE(error.startsWith(gzipDamageErrorStart(damage))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

} // namespace
} // namespace Gix
