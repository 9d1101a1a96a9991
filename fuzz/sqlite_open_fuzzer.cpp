// Opening an arbitrary file as a Morv database, as the pool does, and reading
// what a genome database or a session is made of. The input is the file.
// Whatever it holds, the file stays unchanged: a refused file is another
// program's, and reading never writes. Each status starts fresh, so that
// every read is tried whatever the previous one met.

#include <QHash>

#include <memory>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixdatatype.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbistate.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitedbifactory.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

// The counts and lengths come from the file and may be huge, so these caps bound the work on one
// input.
constexpr int kMaxObjects = 50;
constexpr int kMaxRows = 50;
constexpr qint64 kMaxSequenceBytes = 1000;
// The literal's closing zero byte is not part of the array: 15 bytes are compared, and a file that
// differs only from its sixteenth byte on still matches.
const QByteArray kSQLiteMagic("SQLite format 3");

// Takes the iterator over and destroys it before the caller's next statement. A null iterator
// counts as no rows. The row count is tested before hasNext(), so a 51st row is not even asked
// for.
template <typename T> void drain(std::unique_ptr<GixDbiIterator<T>> rows) {
    for (int row = 0; rows != nullptr && row < kMaxRows && rows->hasNext(); row++) {
        rows->next();
    }
}

// The statuses are not looked at, since an arbitrary file may make any of these reads fail. What
// counts is that the calls return and that the file is unchanged at the end.
void readObjects(GixDbi& dbi) {
    GixOpStatusImpl os;
    const QList<GixDataId> objects = dbi.getObjectDbi()->getObjects(0, kMaxObjects, os);
    for (const GixDataId& id : objects) {
        GixOpStatusImpl objectStatus;
        dbi.getObjectDbi()->getObjectFolders(id, objectStatus);
        if (dbi.getEntityTypeById(id) == GixDataTypes::Sequence) {
            const GixSequence sequence = dbi.getSequenceDbi()->getSequenceObject(id, objectStatus);
            GixOpStatusImpl dataStatus;
            // The stored length may be negative or huge, so it is clamped first: -5 gives an empty
            // region, 120 stays 120 and 5,000,000 becomes 1,000.
            dbi.getSequenceDbi()->getSequenceData(
                id, GixRegion(0, qBound<qint64>(0, sequence.length, kMaxSequenceBytes)), dataStatus);
        }
    }
    GixOpStatusImpl namesStatus;
    drain(dbi.getObjectDbi()->getObjectsByVisualName(QStringLiteral("chr1"), GixDataTypes::Sequence, namesStatus));
    GixOpStatusImpl foldersStatus;
    dbi.getObjectDbi()->getFolders(foldersStatus);
}

void readTracks(GixDbi& dbi) {
    GixOpStatusImpl os;
    // Stays open while the variants of its tracks are read through the same dbi, so nested reads
    // are exercised too. The status is declared first and so outlives the iterator.
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = dbi.getVariantDbi()->getVariantTracks(os);
    for (int row = 0; tracks != nullptr && row < kMaxRows && tracks->hasNext(); row++) {
        const GixVariantTrack track = tracks->next();
        GixOpStatusImpl trackStatus;
        dbi.getVariantDbi()->countVariants(track.id, trackStatus);
        drain(dbi.getVariantDbi()->getVariants(track.id, 0, kMaxRows, trackStatus));
        GixOpStatusImpl regionStatus;
        drain(dbi.getVariantDbi()->getVariants(track.id, GixRegion(0, 100000), regionStatus));
    }
    GixOpStatusImpl filteredStatus;
    drain(dbi.getFilterTableDbi()->getFilteredTracks(filteredStatus));
}

void readFeatures(GixDbi& dbi) {
    GixOpStatusImpl os;
    GixFeatureQuery query;
    std::unique_ptr<GixDbiIterator<GixFeature>> features = dbi.getFeatureDbi()->getFeatures(query, os);
    for (int row = 0; features != nullptr && row < kMaxRows && features->hasNext(); row++) {
        const GixFeature feature = features->next();
        GixOpStatusImpl keysStatus;
        dbi.getFeatureDbi()->getFeatureKeys(feature.id, keysStatus);
    }
    GixOpStatusImpl countStatus;
    dbi.getFeatureDbi()->countFeatures(query, countStatus);
    GixOpStatusImpl attributeStatus;
    dbi.getAttributeDbi()->getAvailableAttributeNames(attributeStatus);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const QByteArray file = inputBytes(data, size);
    const QString path = scratchPath(QStringLiteral("input.morvdb"));
    FUZZ_CHECK(writeScratchFile(path, file), path);
    static SQLiteDbiFactory factory;
    const QHash<QString, QString> properties{{QStringLiteral("url"), path}};

    GixOpStatusImpl checkStatus;
    const int score = factory.checkDbi(properties, file.left(100), checkStatus).score;
    // Tested in both directions: the magic must score and anything else must not, an empty file
    // included. The factory sees the first 100 bytes, or all of a shorter file.
    FUZZ_CHECK((score > 0) == file.startsWith(kSQLiteMagic), QStringLiteral("score %1").arg(score));

    std::unique_ptr<GixDbi> dbi = factory.createDbi();
    GixOpStatusImpl os;
    dbi->init(properties, QVariantMap(), os);
    if (os.hasError()) {
        // A refused file must leave the dbi closed, so this branch needs no shutdown.
        FUZZ_CHECK(dbi->getState() == GixDbiState::Closed, os.getError());
    } else {
        FUZZ_CHECK(dbi->getState() == GixDbiState::Ready, QStringLiteral("opened but not ready"));
        GixOpStatusImpl propertyStatus;
        dbi->getProperty(QStringLiteral("morv-database"), QString(), propertyStatus);
        readObjects(*dbi);
        readTracks(*dbi);
        readFeatures(*dbi);
        GixOpStatusImpl shutdownStatus;
        // Comes before the comparison below, so that a write made on closing would show as a
        // change too.
        dbi->shutdown(shutdownStatus);
        FUZZ_CHECK(!shutdownStatus.hasError(), shutdownStatus.getError());
    }
    FUZZ_CHECK(fileBytes(path) == file, QStringLiteral("the file changed; open: %1").arg(os.getError()));
    return 0;
}
