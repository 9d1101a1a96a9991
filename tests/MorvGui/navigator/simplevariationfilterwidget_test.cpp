/*
 * Checks the editor for a SimpleVariationFilter's parameters, first built directly from bounds, a
 * chromosome and a list of names, then as the filter itself hands it out with the names taken from
 * the open session. The tests find the chromosome combo by its object name, change it as a user
 * would and read the outcome through getParameters(). "All chromosomes" exists only on the screen:
 * in the parameters it is an empty string. The tests that go through the filter need the widgets
 * registered first, which their fixture does in its constructor.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include <memory>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "MorvCore/session.h"
#include "MorvGui/navigator/simplevariationfilterwidget.h"
#include "MorvGui/navigator/variationfilterwidgets.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

const QString kAllChromosomes = QStringLiteral("All chromosomes");

// Keeps the list's order, so a comparison checks the order and number of the entries as well as
// their texts.
QStringList itemTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); i++) {
        texts.append(combo->itemText(i));
    }
    return texts;
}

// Gives null when the widget has no such child, so the tests assert on the result before they use
// it.
QComboBox* chromosomeCombo(QWidget* widget) {
    return widget->findChild<QComboBox*>(QStringLiteral("chromosomeCombo"));
}

// One row of a case table: the chromosome the widget is built with, the text in the field, and the
// value expected under CHROMOSOME_PARAMETER. The test on typed names builds its widget once and
// leaves `shown` empty.
struct EntryCase {
    QString shown;
    QString typed;
    QString parameter;
};

TEST(SimpleVariationFilterWidgetTest, TheChromosomeFieldHandsBackTheNameAndAllChromosomesAsEmpty) {
    const QStringList names = {QStringLiteral("chr1"), QStringLiteral("chr2")};
    const std::vector<EntryCase> cases = {
        {QString(), kAllChromosomes, QString()},
        {QStringLiteral("chr2"), QStringLiteral("chr2"), QStringLiteral("chr2")},
        // A name outside the list is kept as it is: the filter then passes
        // nothing, as the user asked.
        {QStringLiteral("chrUn:1"), QStringLiteral("chrUn:1"), QStringLiteral("chrUn:1")},
    };
    for (const EntryCase& c : cases) {
        SimpleVariationFilterWidget widget(5, 9, c.shown, names);
        QComboBox* combo = chromosomeCombo(&widget);
        ASSERT_NE(nullptr, combo);
        EXPECT_TRUE(combo->isEditable());
        // The same three entries are expected in each case: a name such as chrUn:1 fills the field
        // but must not join the list.
        EXPECT_EQ((QStringList{kAllChromosomes, QStringLiteral("chr1"), QStringLiteral("chr2")}), itemTexts(combo));
        EXPECT_EQ(c.typed, combo->currentText()) << c.shown.toStdString();
        GixOpStatusImpl os;
        EXPECT_TRUE(widget.validate(os));
        EXPECT_EQ((QVariantMap{{QStringLiteral("START_POS_PARAMETER"), qint64(5)},
                               {QStringLiteral("END_POS_PARAMETER"), qint64(9)},
                               {QStringLiteral("CHROMOSOME_PARAMETER"), c.parameter}}),
                  widget.getParameters())
            << c.shown.toStdString();
    }
}

TEST(SimpleVariationFilterWidgetTest, TypedNamesLoseSurroundingSpacesAndAnEmptyFieldMeansAll) {
    SimpleVariationFilterWidget widget(0, 100, QStringLiteral("chr1"), {QStringLiteral("chr1")});
    QComboBox* combo = chromosomeCombo(&widget);
    ASSERT_NE(nullptr, combo);
    const std::vector<EntryCase> cases = {
        {QString(), QStringLiteral(" chrX "), QStringLiteral("chrX")},
        {QString(), QString(), QString()},
        {QString(), kAllChromosomes, QString()},
    };
    // One widget serves these cases in turn, so getParameters() has to read the field's present
    // text and not the chr1 it was built with.
    for (const EntryCase& c : cases) {
        combo->lineEdit()->setText(c.typed);
        EXPECT_EQ(c.parameter, widget.getParameters().value(QStringLiteral("CHROMOSOME_PARAMETER")).toString())
            << "'" << c.typed.toStdString() << "'";
    }
    // Picking the entry from the list must give the same empty value as typing its text.
    combo->setCurrentIndex(0);
    EXPECT_EQ(QString(), widget.getParameters().value(QStringLiteral("CHROMOSOME_PARAMETER")).toString());
}

// The editor the filter hands out, as the parameters dialog shows it, with
// the open session's chromosomes to choose from.
class SimpleVariationFilterEditorTest : public WizardTest {
protected:
    SimpleVariationFilterEditorTest() { registerVariationFilterWidgets(); }

    void openSession() {
        const QString genome = createGenome(QStringLiteral("genome.morvdb"));
        const QString path = filePath(QStringLiteral("empty.morvs"));
        GixOpStatusImpl os;
        {
            // The connection lives only in this block, so it is gone before the same file is
            // loaded below.
            GixDbiConnection created = Session::createSession(GUrl(path), genome, os);
            ASSERT_EQ(QString(), os.getError());
        }
        std::unique_ptr<Session> session = Session::load(GUrl(path), os);
        ASSERT_NE(nullptr, session) << os.getError().toStdString();
        // Owned by the context from here; the fixture closes it.
        AppContextImpl::getApplicationContext()->setSession(session.release());
    }
};

TEST_F(SimpleVariationFilterEditorTest, EditorRoundTripsTheParametersAndListsTheSessionsChromosomes) {
    openSession();
    SimpleVariationFilter filter;
    // A negative start and an end of 8,000,000,000, past the 4,294,967,295 that 32 unsigned bits
    // can hold, would show a bound that was clipped or narrowed on its way through the editor.
    const QVariantMap parameters = {{QStringLiteral("START_POS_PARAMETER"), qint64(-3)},
                                    {QStringLiteral("END_POS_PARAMETER"), qint64(8000000000)},
                                    {QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr2")}};
    filter.setParameters(parameters);
    std::unique_ptr<VariationFilterWidget> editor(filter.createParametersWidget());
    ASSERT_NE(nullptr, editor);
    QComboBox* combo = chromosomeCombo(editor->widget());
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ((QStringList{kAllChromosomes, QStringLiteral("chr1"), QStringLiteral("chr2")}), itemTexts(combo));
    EXPECT_EQ(parameters, editor->getParameters());

    // Entry 1 is chr1 and entry 0 "All chromosomes". Both choices go back into the filter, and the
    // bounds must come through the two trips unchanged.
    combo->setCurrentIndex(1);
    filter.setParameters(editor->getParameters());
    EXPECT_EQ(QStringLiteral("chr1"), filter.getChromosome());
    combo->setCurrentIndex(0);
    filter.setParameters(editor->getParameters());
    EXPECT_EQ(QString(), filter.getChromosome());
    EXPECT_EQ(-3, filter.getStartPos());
    EXPECT_EQ(8000000000, filter.getEndPos());
}

TEST_F(SimpleVariationFilterEditorTest, WithoutASessionTheChromosomeIsStillEditable) {
    SimpleVariationFilter filter;
    filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr7")}});
    std::unique_ptr<VariationFilterWidget> editor(filter.createParametersWidget());
    ASSERT_NE(nullptr, editor);
    QComboBox* combo = chromosomeCombo(editor->widget());
    ASSERT_NE(nullptr, combo);
    // No session means no names to offer, yet chr7 must still come back below, since the field
    // keeps a text that is not in its list.
    EXPECT_EQ(QStringList{kAllChromosomes}, itemTexts(combo));
    EXPECT_EQ(QStringLiteral("chr7"), editor->getParameters().value(QStringLiteral("CHROMOSOME_PARAMETER")).toString());
}

} // namespace
} // namespace Gix
