/*
 * Sets up the application services that the session and genome tasks need, and turns what those
 * tasks store into plain text that tests can compare. The constructor hands the fixture's own
 * registry and navigator to the global application context, and the destructor takes them back
 * after closing a session left open. Genome, session and load helpers run real tasks through the
 * scheduler and return a path or an error text. The stored... readers open the files through
 * connections of their own and give one line per row. The pool check works from the log, by
 * opening a probe and watching whether its closing releases the file.
 */
#include "morvcoretest.h"

#include <QFile>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "support/logrecorder.h"

namespace Gix {

void RecordingNavigator::onSessionLoading(const QString& sessionName) {
    calls.append(QStringLiteral("loading ") + sessionName);
}

void RecordingNavigator::onSessionLoadFailed() {
    calls.append(QStringLiteral("load failed"));
}

void RecordingNavigator::onSessionLoaded() {
    calls.append(QStringLiteral("loaded ") + currentSessionFile());
}

// The file name is read from the context at the moment of the call, so the entry also shows
// whether the session was still current when its closing was announced.
void RecordingNavigator::onSessionClosed() {
    calls.append(QStringLiteral("closed ") + currentSessionFile());
}

// The dash stands for no session, so a call made without one still leaves an entry that can be
// compared.
QString RecordingNavigator::currentSessionFile() {
    const Session* session = AppContext::instance->getSession();
    return session == nullptr ? QStringLiteral("-") : session->dbi()->getDbiId();
}

MorvCoreTest::MorvCoreTest() {
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    // The built-in readers are registered by a static call that is given no registry, so the
    // context must have one before it.
    context->setVariationReaderRegistry(&readerRegistry);
    VariationReaderRegistry::registerBuiltInReaders();
    context->setVariationNavigator(&navigator);
}

MorvCoreTest::~MorvCoreTest() {
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    // Taken away first, so that the close below is not reported to the navigator of a test that is
    // already over.
    context->setVariationNavigator(nullptr);
    // Has to happen in the destructor's body: the scheduler, the database registry and the
    // temporary directory are members and are destroyed only after it, so the session can still
    // release its connections properly.
    CloseSessionTask::closeCurrentSession();
    // The context outlives the fixture, so a pointer left in it would dangle once the member is
    // gone.
    context->setVariationReaderRegistry(nullptr);
}

QString MorvCoreTest::filePath(const QString& name) const {
    return GUrl(dir.filePath(name)).getURLString();
}

// The file is closed when the QFile goes out of scope, so the content is written out by the time
// the caller has the path. A failed open marks the test as failed, but the path is returned all
// the same.
QString MorvCoreTest::writeFile(const QString& name, const QByteArray& content) {
    const QString path = filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
}

// The path goes in as given. It should come from filePath(), since another spelling of the same
// file would not match the pool's key.
GixDbiRef MorvCoreTest::ref(const QString& path) {
    return GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), path);
}

QList<ChromosomeInput> MorvCoreTest::twoChromosomes() {
    return {
        ChromosomeInput{QStringLiteral("chr1"), GUrl(testDataPath(QStringLiteral("genome/chr1.fa"))),
                        {GUrl(testDataPath(QStringLiteral("genome/chr1.gene")))}},
        ChromosomeInput{QStringLiteral("chr2"), GUrl(testDataPath(QStringLiteral("genome/chr2.fa"))),
                        {GUrl(testDataPath(QStringLiteral("genome/chr2.gene")))}},
    };
}

QString MorvCoreTest::createDatabase(const QString& path, const QList<ChromosomeInput>& inputs) {
    return tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{GUrl(path), inputs, {}}));
}

// The failure is not fatal here: the path is returned either way, and the caller's next step runs
// against whatever is on disk.
QString MorvCoreTest::createGenome(const QString& name) {
    const QString path = filePath(name);
    const QString error = createDatabase(path, twoChromosomes());
    EXPECT_EQ(QString(), error);
    return path;
}

CreateSessionSettings MorvCoreTest::sessionSettings(const QString& sessionPath, const QString& genomePath,
                                                    const QStringList& snpFiles) const {
    CreateSessionSettings result;
    result.databaseUrl = GUrl(genomePath);
    result.sessionUrl = GUrl(sessionPath);
    for (const QString& snpFile : snpFiles) {
        result.snpFileUrls.append(GUrl(snpFile));
    }
    // The format is fixed, so the files passed in must be VCF 4, whatever their names end in.
    result.snpFormat = QLatin1String(VariationReaderRegistry::kVcf4Format);
    return result;
}

QString MorvCoreTest::createSession(const QString& name, const QString& genomePath) {
    const QString path = filePath(name);
    const QString error = tasks.run(new CreateSessionTask(
        sessionSettings(path, genomePath, {testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))})));
    EXPECT_EQ(QString(), error);
    return path;
}

QString MorvCoreTest::loadSession(const QString& path) {
    return tasks.run(new LoadSessionTask(path));
}

namespace {

// A gene G at start 100 with length 50 reads "chr1 G + 100 50 name=G". Strands other than the
// complementary one are shown as plus, and the keys stay in the order in which the database
// returned them.
QString describeFeature(const QString& sequence, const QString& gene, const GixFeature& feature,
                        const QList<GixFeatureKey>& keys) {
    QStringList keyTexts;
    for (const GixFeatureKey& key : keys) {
        keyTexts.append(key.name + QLatin1Char('=') + key.value);
    }
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(sequence, gene, feature.location.strand == GixStrand::Complementary ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(feature.location.region.start)
        .arg(feature.location.region.length)
        .arg(keyTexts.join(QLatin1Char(',')));
}

// The first key called exactly "name" wins, and a feature without one gets an empty string.
QString nameKey(const QList<GixFeatureKey>& keys) {
    for (const GixFeatureKey& key : keys) {
        if (key.name == QLatin1String("name")) {
            return key.value;
        }
    }
    return QString();
}

} // namespace

QStringList MorvCoreTest::storedSequences(const QString& genomePath) {
    QStringList result;
    GixOpStatusImpl os;
    GixDbiConnection connection(ref(genomePath), os);
    // Leaves before the connection's dbi is touched, as it cannot be relied on after a failed
    // open.
    if (os.hasError()) {
        ADD_FAILURE() << os.getError().toStdString();
        return result;
    }
    GixDbi* dbi = connection.dbi;
    for (const GixDataId& id : dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os)) {
        const GixSequence sequence = dbi->getSequenceDbi()->getSequenceObject(id, os);
        const QByteArray data = dbi->getSequenceDbi()->getSequenceData(id, GixRegion::whole(), os);
        QString header;
        const QList<GixDataId> attributes = dbi->getAttributeDbi()->getObjectAttributes(id, QStringLiteral("fasta-header"), os);
        // A sequence without the attribute keeps an empty header, and its line then ends in a
        // space after the data. Expected lines have to include that space.
        if (!attributes.isEmpty()) {
            header = dbi->getAttributeDbi()->getStringAttribute(attributes.first(), os).value.trimmed();
        }
        result.append(QStringLiteral("%1 %2 %3").arg(sequence.name, QString::fromLatin1(data), header));
    }
    // An error met inside the loop shows up here, while the lines gathered so far are still
    // returned.
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    // Sorted so that expected lists do not depend on the order in which the objects were stored.
    result.sort();
    return result;
}

QStringList MorvCoreTest::storedFeatures(const QString& genomePath) {
    QStringList result;
    GixOpStatusImpl os;
    GixDbiConnection connection(ref(genomePath), os);
    if (os.hasError()) {
        ADD_FAILURE() << os.getError().toStdString();
        return result;
    }
    GixDbi* dbi = connection.dbi;
    GixFeatureDbi* featureDbi = dbi->getFeatureDbi();
    for (const GixDataId& id : dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os)) {
        const QString sequence = dbi->getSequenceDbi()->getSequenceObject(id, os).name;
        GixFeatureQuery genes;
        genes.sequenceId = id;
        // Restricts the outer query to features without a parent. The inner query then fetches
        // their direct children by parentId, so anything nested deeper would not be listed.
        genes.topLevelOnly = true;
        std::unique_ptr<GixDbiIterator<GixFeature>> geneRows = featureDbi->getFeatures(genes, os);
        // The iterator can be null when the query fails. The loop is then skipped and the error is
        // reported at the end.
        while (geneRows != nullptr && geneRows->hasNext()) {
            const GixFeature gene = geneRows->next();
            const QList<GixFeatureKey> geneKeys = featureDbi->getFeatureKeys(gene.id, os);
            const QString geneName = nameKey(geneKeys);
            result.append(describeFeature(sequence, geneName, gene, geneKeys));
            GixFeatureQuery parts;
            parts.parentId = gene.id;
            std::unique_ptr<GixDbiIterator<GixFeature>> partRows = featureDbi->getFeatures(parts, os);
            while (partRows != nullptr && partRows->hasNext()) {
                const GixFeature part = partRows->next();
                // A part carries its own sequence id, yet its line is printed with the gene's
                // sequence name, so the two have to agree.
                EXPECT_EQ(gene.sequenceId, part.sequenceId);
                // A space sorts before the ">" sign, so after sorting "chr1 G +" comes before
                // "chr1 G> +" and a gene stands ahead of its parts.
                result.append(describeFeature(sequence, geneName + QLatin1Char('>'), part,
                                              featureDbi->getFeatureKeys(part.id, os)));
            }
        }
    }
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    result.sort();
    return result;
}

QStringList MorvCoreTest::storedTracks(const QString& sessionPath, const QString& genomePath) {
    QStringList result;
    GixOpStatusImpl os;
    GixDbiConnection session(ref(sessionPath), os);
    GixDbiConnection genome(ref(genomePath), os);
    // One status serves both connections, so a failure of either ends the function before either
    // is used.
    if (os.hasError()) {
        ADD_FAILURE() << os.getError().toStdString();
        return result;
    }
    std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> rows = session.dbi->getFilterTableDbi()->getFilteredTracks(os);
    while (rows != nullptr && rows->hasNext()) {
        const FilteredVariantTrack row = rows->next();
        const GixVariantTrack track = session.dbi->getVariantDbi()->getVariantTrack(row.track, os);
        QStringList ids;
        std::unique_ptr<GixDbiIterator<GixVariant>> variants =
            session.dbi->getVariantDbi()->getVariants(row.track, GixRegion::whole(), os);
        while (variants != nullptr && variants->hasNext()) {
            ids.append(variants->next().publicId);
        }
        // The track lies in the session but its sequence id belongs to the genome database, hence
        // the lookup through the other connection. A track with variants a and b reads "chr1
        // Default a,b".
        result.append(QStringLiteral("%1 %2 %3")
                          .arg(genome.dbi->getSequenceDbi()->getSequenceObject(track.sequence, os).name,
                               QString::fromLatin1(row.filter), ids.join(QLatin1Char(','))));
    }
    EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
    return result;
}

// A probe connection of its own: when nothing else holds the file, closing
// the probe releases the database.
bool MorvCoreTest::isOpenInPool(const QString& path) {
    // Must exist before the probe and outlive the inner block, because the message looked for is
    // logged when the probe is destroyed.
    LogRecorder log;
    {
        GixOpStatusImpl os;
        // Passing false keeps the probe from creating a missing file, which would otherwise appear
        // on disk through the check itself.
        GixDbiConnection probe(ref(path), false, os);
        if (os.hasError()) {
            return false;
        }
    }
    // With no other holder the probe is the last one out, the release is logged and the answer is
    // false. With a session still open nothing is logged and the answer is true. This rests on the
    // exact wording of the pool's message: if that changed, each file that opens would be reported
    // as held.
    return !log.texts().contains(QStringLiteral("DBIPool: resource is released. Url: %1").arg(path));
}

// Gives an empty string when the file opens without trouble.
QString MorvCoreTest::openError(const QString& path) {
    GixOpStatusImpl os;
    GixDbiConnection probe(ref(path), false, os);
    return os.getError();
}

} // namespace Gix
