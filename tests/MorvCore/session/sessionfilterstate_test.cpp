/*
 * Checks how a session file remembers filter results, filter parameters and the current filter,
 * and when stored results may be used again. A test opens a session with four known variants, runs
 * the gene filter over it and reads back the properties and tracks it left. The note written with
 * the results describes the question and the data it was answered from. Reuse is decided by
 * comparing that note with a description made at the time of asking, so tests change one thing
 * between the two. Sessions are real files, which lets a test detect a write by hashing them.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "filterstest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The name under which results and properties are stored. It differs from the id "gene" by which
// the registry finds the same filter.
const QString kGeneName = QStringLiteral("GENE_FILTER");

QVariantMap location(const QString& word) {
    return {{QStringLiteral("LOCATION_PARAMETER"), word}};
}

class SessionFilterStateTest : public FiltersTest {
protected:
    // chr1:150 and chr1:300 lie in exons, chr1:5 and chr2:150 in no gene.
    void open(const QString& name = QStringLiteral("session.morvs")) {
        // Two input files give two imported tracks, one with three variants and one with a single
        // variant. The counts expected below follow from this.
        path = createSession(name, {vcf({{QStringLiteral("chr1"), 5, QStringLiteral("a")},
                                         {QStringLiteral("chr1"), 150, QStringLiteral("b")},
                                         {QStringLiteral("chr1"), 300, QStringLiteral("c")}}),
                                    vcf({{QStringLiteral("chr2"), 150, QStringLiteral("d")}})});
        // Assigning replaces the session of an earlier call, so pointers taken from dbi() or
        // genome() before it must not be used afterwards.
        session = loadSession(path);
        ASSERT_NE(nullptr, session);
    }

    GixDbi* dbi() const { return session->dbi(); }
    GixDbi* genome() const { return session->database()->dbi(); }

    // Describes the session as it is at the time of the call. Called after a change, it gives what
    // a later question would be compared with, not what the results were computed from.
    QString inputs() {
        GixOpStatusImpl os;
        qint64 variantCount = 0;
        const QString described = SessionFilterState::describeInputs(dbi(), genome(), variantCount, os);
        EXPECT_EQ(QString(), os.getError());
        return described;
    }

    std::unique_ptr<VariationFilter> geneFilter(const QString& word) {
        // Parameters are set on a clone, so the filter kept in the registry stays as it was for
        // the next caller.
        std::unique_ptr<VariationFilter> filter = filterRegistry.getFilter(QStringLiteral("gene"))->clone();
        filter->setParameters(location(word));
        return filter;
    }

    // Writes the result tracks into the session along with the note and the parameters that
    // describe them.
    void compute(VariationFilter& filter) {
        GixOpStatusImpl os;
        FilterRunner::computeResults(filter, dbi(), genome(), os);
        ASSERT_EQ(QString(), os.getError());
    }

    // A property that was never set comes back as an empty string and is not an error.
    QString property(const QString& name) {
        GixOpStatusImpl os;
        const QString value = dbi()->getProperty(name, QString(), os);
        EXPECT_EQ(QString(), os.getError());
        return value;
    }

    // Imported tracks are found under the name "Default", computed ones under the name of their
    // filter.
    QList<GixVariantTrack> tracks(const QString& filterName) {
        GixOpStatusImpl os;
        const QList<GixVariantTrack> found = FilterTableUtils::getTracksByFilterName(
            filterName, dbi()->getFilterTableDbi(), dbi()->getVariantDbi(), os);
        EXPECT_EQ(QString(), os.getError());
        return found;
    }

    QString path;
    // Owns the connections behind dbi() and genome(), which are valid only while it lives.
    std::unique_ptr<Session> session;
};

// Sessions written before keep answering only while the note reads, byte
// for byte, as it always did.
TEST_F(SessionFilterStateTest, NoteNamesTheParametersTheImportedTracksTheGenomeAndTheResultTracks) {
    open();
    const QList<GixVariantTrack> imported = tracks(QStringLiteral("Default"));
    ASSERT_EQ(2, imported.size());
    GixOpStatusImpl os;
    qint64 variantCount = 0;
    const QString described = SessionFilterState::describeInputs(dbi(), genome(), variantCount, os);
    EXPECT_EQ(QString(), os.getError());
    // Three variants on chr1 and one on chr2.
    EXPECT_EQ(4, variantCount);
    const QFileInfo genomeFile(genome()->getDbiId());
    // Each track is followed by its number of variants, 3 and 1, and the genome by its file size
    // and modification time in milliseconds. A genome file rewritten in place therefore changes
    // the description even if its path stays the same.
    const QString expectedInputs = QStringLiteral("tracks [Id: %1, Type: 5, Extra: ]/3,[Id: %2, Type: 5, Extra: ]/1; "
                                                  "genome %3/%4")
                                       .arg(dbIdOf(imported.at(0).id))
                                       .arg(dbIdOf(imported.at(1).id))
                                       .arg(genomeFile.size())
                                       .arg(genomeFile.lastModified().toMSecsSinceEpoch());
    EXPECT_EQ(expectedInputs, described);
    EXPECT_EQ(QStringLiteral("results 3; filter GENE_FILTER; parameters LOCATION_PARAMETER=exon; ") + expectedInputs,
              SessionFilterState::resultsNote(kGeneName, location(QStringLiteral("exon")), described));

    compute(*geneFilter(QStringLiteral("exon")));
    const QList<GixVariantTrack> results = tracks(kGeneName);
    // Only chr1 has variants in exons, so a single result track is expected although two tracks
    // were imported.
    ASSERT_EQ(1, results.size());
    // The stored note is the one built above plus the result track's id and its number of rows.
    // That number is 2 because only positions 150 and 300 lie in exons, while chr1:5 and chr2:150
    // are dropped.
    EXPECT_EQ(QStringLiteral("results 3; filter GENE_FILTER; parameters LOCATION_PARAMETER=exon; %1; rows %2/2")
                  .arg(expectedInputs)
                  .arg(dbIdOf(results.at(0).id)),
              property(QStringLiteral("morv-filter-results:GENE_FILTER")));
    // The parameters are also kept in a property of their own, so they can be read back without
    // taking the note apart.
    EXPECT_EQ(QStringLiteral("LOCATION_PARAMETER=exon"), property(QStringLiteral("morv-filter-parameters:GENE_FILTER")));
}

// Results computed for the gene filter's exons, then the session or the
// question changed.
TEST_F(SessionFilterStateTest, StoredResultsAnswerOnlyWhatTheyWereComputedFor) {
    // The change is made after the results were computed with "exon". The filter is then asked for
    // the given word, and the last field says whether the stored results may answer. The changes
    // read the fixture's session when they run, so the table can be built before any session is
    // open.
    struct Case {
        const char* name;
        std::function<void()> change;
        QString asked;
        bool answers;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, QStringLiteral("exon"), true},
        {"other parameters", [] {}, QStringLiteral("cds"), false},
        {"noted with the location's former label",
         [this] {
             GixOpStatusImpl os;
             // Overwrites the note with one that spells the same location by its former label and
             // leaves the result tracks alone. The two labels have to count as equal, or sessions
             // noted with the old one would lose their results.
             SessionFilterState::noteResults(dbi(), kGeneName,
                                             location(GeneLocations::formerLabel(GeneLocation::Exon)), inputs(),
                                             os);
             EXPECT_EQ(QString(), os.getError());
         },
         QStringLiteral("exon"), true},
        {"noted by an earlier version",
         [this] {
             GixOpStatusImpl os;
             const QString name = QStringLiteral("morv-filter-results:GENE_FILTER");
             // Only the leading number of the note is altered, so the refusal can come from
             // nothing else.
             dbi()->setProperty(name, property(name).replace(QStringLiteral("results 3;"),
                                                                       QStringLiteral("results 2;")),
                                     os);
             EXPECT_EQ(QString(), os.getError());
         },
         QStringLiteral("exon"), false},
        {"an imported track gone",
         [this] {
             GixOpStatusImpl os;
             // Takes away the filter-table entry of the last imported track, the one on chr2. The
             // inputs described after this no longer equal those in the note.
             dbi()->getFilterTableDbi()->removeFilteredTrack(
                 FilteredVariantTrack(tracks(QStringLiteral("Default")).last().id,
                                      FilteredVariantTrack::initialTrackFilter()), os);
             EXPECT_EQ(QString(), os.getError());
         },
         QStringLiteral("exon"), false},
        {"a result track rewritten",
         [this] {
             GixVariant variant;
             variant.startPos = 160;
             variant.publicId = QStringLiteral("added");
             BufferedDbiIterator<GixVariant> added(QList<GixVariant>{variant});
             GixOpStatusImpl os;
             // The note says the result track has 2 rows and now it has 3. The inputs are
             // unchanged, so it is the row count that has to give the change away.
             dbi()->getVariantDbi()->addVariantsToTrack(tracks(kGeneName).first(), added, os);
             EXPECT_EQ(QString(), os.getError());
         },
         QStringLiteral("exon"), false},
    };
    int session = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so a change made by one cannot affect the next.
        open(QStringLiteral("session%1.morvs").arg(session++));
        compute(*geneFilter(QStringLiteral("exon")));
        c.change();
        // The inputs are described here, after the change, while the note still holds those from
        // before it.
        EXPECT_EQ(c.answers, SessionFilterState::storesResultsFor(dbi(), *geneFilter(c.asked), inputs()));
    }
}

TEST_F(SessionFilterStateTest, CurrentFilterIsWrittenOnlyWhenItChanges) {
    open();
    EXPECT_EQ(QString(), SessionFilterState::storedCurrentFilter(dbi()));
    GixOpStatusImpl os;
    SessionFilterState::storeCurrentFilter(dbi(), kGeneName, os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(kGeneName, SessionFilterState::storedCurrentFilter(dbi()));
    // The hash of the whole file shows whether anything was written. Storing the same name again
    // has to leave every byte as it was.
    const QByteArray stored = fileHash(path);
    SessionFilterState::storeCurrentFilter(dbi(), kGeneName, os);
    EXPECT_EQ(stored, fileHash(path));

    GixOpStatusImpl failed;
    // A status that already carries an error must stop the store: the file stays the same and the
    // earlier message is not replaced.
    failed.setError(QStringLiteral("earlier"));
    SessionFilterState::storeCurrentFilter(dbi(), QStringLiteral("SIMPLE_FILTER"), failed);
    EXPECT_EQ(stored, fileHash(path));
    EXPECT_EQ(QStringLiteral("earlier"), failed.getError());

    SessionFilterState::storeCurrentFilter(dbi(), QStringLiteral("SIMPLE_FILTER"), os);
    EXPECT_EQ(QString(), os.getError());
    // The counterpart to the checks above: a real change does alter the file, so equal hashes do
    // mean that nothing was written.
    EXPECT_NE(stored, fileHash(path));
    EXPECT_EQ(QStringLiteral("SIMPLE_FILTER"), SessionFilterState::storedCurrentFilter(dbi()));
}

// Values go as text, whatever characters they hold.
TEST_F(SessionFilterStateTest, ParametersAreStoredAsTextAndReadBack) {
    // The value holds a space and the signs &, =, % and +, which could be taken for separators or
    // escapes in encoded text, and a letter outside ASCII. The number 101 is expected back as the
    // string "101", as its type is not kept.
    const QVariantMap parameters = {{QStringLiteral("START_POS_PARAMETER"), 101},
                                    {QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr 1&x=y%é+")}};
    const QVariantMap asText = {{QStringLiteral("START_POS_PARAMETER"), QStringLiteral("101")},
                                {QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr 1&x=y%é+")}};
    EXPECT_EQ(asText, SessionFilterState::decodeParameters(SessionFilterState::encodeParameters(parameters)));
    // Imported tracks are the data itself and not the outcome of a filter, so nothing is noted for
    // them.
    EXPECT_FALSE(SessionFilterState::storesResults(QStringLiteral("Default")));
    EXPECT_TRUE(SessionFilterState::storesResults(QStringLiteral("SIMPLE_FILTER")));

    open();
    // The optional tells a filter that was never noted from one noted with no parameters, which
    // would give an empty map.
    EXPECT_FALSE(SessionFilterState::storedParameters(dbi(), QStringLiteral("SIMPLE_FILTER")).has_value());
    GixOpStatusImpl os;
    // No filter has run here: noting alone is enough for the parameters to be stored.
    SessionFilterState::noteResults(dbi(), QStringLiteral("SIMPLE_FILTER"), parameters, inputs(), os);
    EXPECT_EQ(QString(), os.getError());
    EXPECT_EQ(asText, SessionFilterState::storedParameters(dbi(), QStringLiteral("SIMPLE_FILTER")).value_or(QVariantMap()));
}

} // namespace
} // namespace Gix
