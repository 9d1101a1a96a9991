/*
 * Checks which SNPs a consequence filter passes, how its parameters survive storage in a session,
 * and when stored results still count as its own. The fixture loads a new session for each test.
 * SNPs either go through FilterRunner::run into a sink that collects their ids, or are computed
 * into the session by FilterRunner::computeResults. On that second path the parameters, the note
 * about the inputs and the rows are read back afterwards, so computeResults has to come first.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/view/variantview.h"
#include "filterstest.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The ids of the variants a run passes, in the run's order.
class IdSink : public FilterRunSink {
public:
    void add(const GixVariant& variant, GixOpStatus&) override { ids.append(variant.publicId); }
    QStringList ids;
};

// The SNPs of tests/data/consequence: most of them downstream of GENEQ
// beside what they do to GENEP; rsBoth in both.
class ConsequenceFilterTest : public FiltersTest {
protected:
    void SetUp() override {
        useCodingGenome();
        session = loadSession(createSession(QStringLiteral("coding.morvs"), {codingSnps()}));
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests use
        // session without a null check.
        ASSERT_NE(nullptr, session);
    }

    // Ids in run order, which matters because the callers compare whole lists. The error check is
    // an EXPECT, as ASSERT macros cannot be used in a function that returns a value.
    QStringList passing(ConsequenceFilter& filter) {
        IdSink sink;
        GixOpStatusImpl os;
        FilterRunner::run(filter, session->dbi(), session->database()->dbi(), sink, os);
        EXPECT_EQ(QString(), os.getError());
        return sink.ids;
    }

    std::unique_ptr<Session> session;
};

// A term counts wherever it is among a variant's consequences, not only as
// the most severe; an impact is the entry's.
TEST_F(ConsequenceFilterTest, VariantsPassByAKeptTermOrImpactOfAnyOfTheirConsequences) {
    // Both word lists are comma-separated, and a variant passes when either one matches:
    // synonymous_variant with HIGH gives rsSyn beside the four that HIGH passes alone. Two empty
    // lists pass nothing.
    struct Case {
        const char* terms;
        const char* impacts;
        QStringList passes;
    };
    const std::vector<Case> cases = {
        {"missense_variant,stop_gained", "", {"rsStop", "rsMiss"}},
        {"splice_donor_variant", "", {"rsDonor"}},
        // rsDonor's second term.
        {"intron_variant", "", {"rsDonor", "rsIntron"}},
        {"downstream_gene_variant", "", {"rsUp", "rsStart", "rsStop", "rsMiss", "rsSyn", "rsDonor", "rsIntron"}},
        {"3_prime_UTR_variant", "", {"rsBoth"}},
        {"", "HIGH", {"rsStart", "rsStop", "rsDonor", "rsBoth"}},
        {"", "HIGH,MODERATE", {"rsStart", "rsStop", "rsMiss", "rsDonor", "rsBoth"}},
        {"", "LOW", {"rsSyn"}},
        {"synonymous_variant", "HIGH", {"rsStart", "rsStop", "rsSyn", "rsDonor", "rsBoth"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        ConsequenceFilter filter;
        // Both keys are set even when empty, since a filter left at its initial values passes five
        // of these SNPs and would blur the empty cases.
        filter.setParameters({{QLatin1String(ConsequenceFilter::kTermsParameter), QLatin1String(c.terms)},
                              {QLatin1String(ConsequenceFilter::kImpactsParameter), QLatin1String(c.impacts)}});
        EXPECT_EQ(c.passes, passing(filter)) << c.terms << " " << c.impacts;
    }
    // What changes the protein, until chosen otherwise.
    ConsequenceFilter initial;
    EXPECT_EQ((QStringList{"rsStart", "rsStop", "rsMiss", "rsDonor", "rsBoth"}), passing(initial));
}

// The words are what is stored: a session's results are known again for
// the parameters read back, a parent word stands for its terms, and a word
// that names nothing stays as given and passes nothing.
TEST_F(ConsequenceFilterTest, StoredParametersReadBackAnswerTheSame) {
    ConsequenceFilter filter;
    // Four words go in and three come out: the leading space is trimmed, the second stop_gained is
    // dropped, and the order of first appearance stays.
    filter.setParameters({{QLatin1String(ConsequenceFilter::kTermsParameter),
                           QStringList{"stop_gained", " frameshift_variant", "stop_gained", "no_such_term"}},
                          {QLatin1String(ConsequenceFilter::kImpactsParameter), QStringLiteral("LOW")}});
    EXPECT_EQ((QStringList{"stop_gained", "frameshift_variant", "no_such_term"}), filter.getTerms());
    GixOpStatusImpl os;
    FilterRunner::computeResults(filter, session->dbi(), session->database()->dbi(), os);
    ASSERT_EQ(QString(), os.getError());

    const std::optional<QVariantMap> stored =
        SessionFilterState::storedParameters(session->dbi(), QLatin1String(ConsequenceFilter::kFilterName));
    ASSERT_TRUE(stored.has_value());
    // The terms went in as a list but are stored as one comma-joined string, so the reread filter
    // below has to arrive at equal parameters from the other form.
    EXPECT_EQ(QStringLiteral("stop_gained,frameshift_variant,no_such_term"),
              stored->value(QLatin1String(ConsequenceFilter::kTermsParameter)).toString());
    ConsequenceFilter reread;
    reread.setParameters(*stored);
    EXPECT_EQ(filter.getParameters(), reread.getParameters());
    qint64 variants = 0;
    const QString inputs =
        SessionFilterState::describeInputs(session->dbi(), session->database()->dbi(), variants, os);
    // Asked with the reread filter, not the one that computed: the match must rest on the
    // parameters and inputs, not on the object.
    EXPECT_TRUE(SessionFilterState::storesResultsFor(session->dbi(), reread, inputs));
    const std::unique_ptr<VariantView> view =
        VariantView::open(session->getConnection(), session->database()->getConnection(),
                          QLatin1String(ConsequenceFilter::kFilterName), std::nullopt, false, os);
    ASSERT_NE(nullptr, view);
    QStringList ids;
    view->readRows(0, view->rowCount(), [&ids](qint64, const VariantRow& row) {
        ids.append(row.variant.publicId);
        return true;
    }, os);
    // rsStop passes by stop_gained and rsSyn by the LOW impact; the other two words add no row.
    EXPECT_EQ((QStringList{"rsStop", "rsSyn"}), ids);

    ConsequenceFilter parent;
    parent.setParameters({{QLatin1String(ConsequenceFilter::kTermsParameter), QStringLiteral("inframe_deletion")},
                          {QLatin1String(ConsequenceFilter::kImpactsParameter), QString()}});
    EXPECT_EQ(QStringList(), ConsequenceFilter::unknownTerms(parent.getTerms()));
    EXPECT_EQ(QStringList{"no_such_term"}, ConsequenceFilter::unknownTerms(filter.getTerms()));
    EXPECT_EQ(QStringList{"high"}, ConsequenceFilter::unknownImpacts({"HIGH", "high"}));
    for (const QString& word : ConsequenceFilter::knownTermWords()) {
        EXPECT_EQ(QStringList(), ConsequenceFilter::unknownTerms({word})) << word.toStdString();
    }
}

// Results computed by another revision of the annotator may answer
// otherwise: they are not taken for this one's.
TEST_F(ConsequenceFilterTest, ResultsOfAnotherAnnotatorRevisionAreComputedAgain) {
    ConsequenceFilter filter;
    GixOpStatusImpl os;
    FilterRunner::computeResults(filter, session->dbi(), session->database()->dbi(), os);
    ASSERT_EQ(QString(), os.getError());
    qint64 variants = 0;
    const QString inputs =
        SessionFilterState::describeInputs(session->dbi(), session->database()->dbi(), variants, os);
    // Shows that the results are current before the note is changed; without it the last
    // expectation could hold for some unrelated reason.
    ASSERT_TRUE(SessionFilterState::storesResultsFor(session->dbi(), filter, inputs));

    const QString property =
        QLatin1String(SessionFilterState::kResultsPropertyPrefix) + QLatin1String(ConsequenceFilter::kFilterName);
    QString note = session->dbi()->getProperty(property, QString(), os);
    const QString revision = QStringLiteral("; annotator %1").arg(ConsequenceAnnotator::kRevision);
    // QString::replace leaves a text without a match as it is, so a changed wording of the note
    // has to stop the test here.
    ASSERT_TRUE(note.contains(revision)) << note.toStdString();
    // Only the revision number changes, so filter and inputs still fit and the number alone
    // decides the answer.
    note.replace(revision, QStringLiteral("; annotator %1").arg(ConsequenceAnnotator::kRevision - 1));
    session->dbi()->setProperty(property, note, os);
    ASSERT_EQ(QString(), os.getError());
    EXPECT_FALSE(SessionFilterState::storesResultsFor(session->dbi(), filter, inputs));
}

TEST_F(ConsequenceFilterTest, WithoutAGenomeNothingPassesAndARecoveryCheckSaysWhy) {
    LogRecorder log;
    ConsequenceFilter filter;
    GixVariant variant;
    variant.startPos = 116;
    variant.refData = "G";
    variant.obsData = "A";
    GixOpStatusImpl os;
    // No FilterRunner is involved here, so nothing has handed the filter a genome.
    EXPECT_FALSE(filter.checkVariant(variant, os));
    ASSERT_EQ(1, log.recoveryChecks().size());
    EXPECT_TRUE(log.recoveryChecks().first().contains(QStringLiteral("Feature dbi is NULL")));
    // The missing genome shows up in the log alone: the status stays without error, and a caller
    // sees just a variant that does not pass.
    EXPECT_FALSE(os.hasError());
}

} // namespace
} // namespace Gix
