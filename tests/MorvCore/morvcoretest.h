#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "GixCore/dbi/gixdbiref.h"
#include "MorvCore/createdatabasesettings.h"
#include "MorvCore/createsessionsettings.h"
#include "MorvCore/variationnavigator.h"
#include "MorvFormat/variationreaderregistry.h"
#include "support/scopeddbiregistry.h"
#include "support/scopedioadapterregistry.h"
#include "support/scopedtaskscheduler.h"
#include "support/scopedusersettings.h"

namespace Gix {

// The navigator's calls, each with the session file the context holds at
// that moment: "loaded <file>", "closed <file>" or "closed -" with none;
// and "loading <name>", "load failed".
class RecordingNavigator : public VariationNavigator {
    Q_OBJECT
public:
    void onSessionLoading(const QString& sessionName) override;
    void onSessionLoadFailed() override;
    void onSessionLoaded() override;
    void onSessionClosed() override;

    QStringList calls;

private:
    static QString currentSessionFile();
};

// The services the genome database and session tasks reach through the
// application context, on a temporary directory: settings, IO adapters, the
// database registry with its pool, the scheduler with real worker threads,
// the two SNP readers and a recording navigator. A session left open by a
// test is closed before the pool goes.
class MorvCoreTest : public ::testing::Test {
protected:
    MorvCoreTest();
    ~MorvCoreTest() override;

    // A canonical path in the temporary directory, as the pool keys it.
    QString filePath(const QString& name) const;
    QString writeFile(const QString& name, const QByteArray& content);
    static GixDbiRef ref(const QString& path);

    // chr1 (tests/data/genome/chr1.fa with chr1.gene) and chr2 (chr2.fa with
    // chr2.gene, whose header names another sequence).
    static QList<ChromosomeInput> twoChromosomes();
    // Runs a CreateDatabaseTask; its error, empty on success.
    QString createDatabase(const QString& path, const QList<ChromosomeInput>& inputs);
    // A genome database of twoChromosomes(); fails the test when it cannot be made.
    QString createGenome(const QString& name = QStringLiteral("genome.morvdb"));
    CreateSessionSettings sessionSettings(const QString& sessionPath, const QString& genomePath,
                                          const QStringList& snpFiles) const;
    // A session over `genomePath` of the VCF fixture; fails the test when it
    // cannot be made.
    QString createSession(const QString& name, const QString& genomePath);
    // Runs a LoadSessionTask; its error, empty on success.
    QString loadSession(const QString& path);

    // Each sequence of a genome database as "name data header", the header
    // being its "fasta-header" attribute; sorted.
    static QStringList storedSequences(const QString& genomePath);
    // Each feature of a genome database as "sequence gene strand start length
    // keys": genes with their own name, their parts with "gene>"; sorted.
    static QStringList storedFeatures(const QString& genomePath);
    // Each variant track of a session as "chromosome filter variant-ids", in
    // the order of the filtered-track table.
    static QStringList storedTracks(const QString& sessionPath, const QString& genomePath);

    // Whether some connection of the application's pool holds the file open.
    bool isOpenInPool(const QString& path);
    // The error the storage layer gives for opening `path` without creating it.
    static QString openError(const QString& path);

    QTemporaryDir dir;
    ScopedUserSettings settings;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedDbiRegistry dbiRegistry;
    ScopedTaskScheduler tasks;
    VariationReaderRegistry readerRegistry;
    RecordingNavigator navigator;
};

} // namespace Gix
