/*
 * Checks that each gene location has one fixed word and one former label, and that both lead back
 * to the location. A single table drives both tests: the first asks the static functions of
 * GeneLocations directly, the second sends the same strings through a GeneFilter while Spanish
 * labels are installed. Words and former labels must not follow the language, because sessions are
 * read back by them; only the label shown may.
 */
#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <vector>

#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "support/qtprinters.h"
#include "support/scopedtranslator.h"

namespace Gix {
namespace {

// What sessions store and the command line takes, and what sessions stored
// before they stored words.
struct LocationCase {
    GeneLocation location;
    QString word;
    QString formerLabel;
};

// The rows must stand in the order of GeneLocations::all(), since the first test compares the two
// by index. A new location needs its row at the same place here.
const std::vector<LocationCase> kLocationCases = {
    {GeneLocation::Any, QStringLiteral("any"), QStringLiteral("Any")},
    {GeneLocation::Gene, QStringLiteral("gene"), QStringLiteral("Gene")},
    {GeneLocation::Exon, QStringLiteral("exon"), QStringLiteral("Exon")},
    {GeneLocation::Cds, QStringLiteral("cds"), QStringLiteral("Coding region (CDS)")},
    {GeneLocation::Utr, QStringLiteral("utr"), QStringLiteral("Untranslated region (UTR)")},
    {GeneLocation::Intron, QStringLiteral("intron"), QStringLiteral("Intron")},
    {GeneLocation::Intergenic, QStringLiteral("intergenic"), QStringLiteral("Intergenic")},
};

TEST(GeneLocationsTest, WordsAndFormerLabelsNameEachLocation) {
    // An ASSERT, because the loop reads all() at the table's indexes and a shorter list would be
    // read past its end.
    ASSERT_EQ(kLocationCases.size(), size_t(GeneLocations::all().size()));
    for (size_t i = 0; i < kLocationCases.size(); i++) {
        const LocationCase& c = kLocationCases[i];
        SCOPED_TRACE(c.word.toStdString());
        EXPECT_EQ(c.location, GeneLocations::all().at(qsizetype(i)));
        EXPECT_EQ(c.word, GeneLocations::word(c.location));
        EXPECT_EQ(c.formerLabel, GeneLocations::formerLabel(c.location));
        // No translator is installed in this test, so the label shown equals the former one.
        EXPECT_EQ(c.formerLabel, GeneLocations::label(c.location));
        EXPECT_EQ(c.location, GeneLocations::fromWord(c.word));
        EXPECT_EQ(c.location, GeneLocations::fromStored(c.word));
        EXPECT_EQ(c.location, GeneLocations::fromStored(c.formerLabel));
        // The command line takes the words only.
        EXPECT_EQ(std::nullopt, GeneLocations::fromWord(c.formerLabel));
    }
    // Matching is exact: a null string, another case, part of a label and a leading space each
    // give no location.
    for (const QString& other : {QString(), QStringLiteral("INTRON"), QStringLiteral("intronic"),
                                 QStringLiteral("Coding region"), QStringLiteral(" cds")}) {
        EXPECT_EQ(std::nullopt, GeneLocations::fromStored(other)) << other.toStdString();
    }
}

// Whatever the language shown, the filter takes and gives the words; a
// label stored before the words is read as its location.
TEST(GeneLocationsTest, FilterTakesWordsOrFormerLabelsAndGivesWordsInAnyLanguage) {
    const ScopedTranslator spanish(
        {{"Gix::GeneFilter", "Intron", QStringLiteral("Intrón")},
         {"Gix::GeneFilter", "Coding region (CDS)", QStringLiteral("Región codificante (CDS)")}});
    EXPECT_EQ(QStringLiteral("Intrón"), GeneLocations::label(GeneLocation::Intron));
    EXPECT_EQ(QStringLiteral("Intron"), GeneLocations::formerLabel(GeneLocation::Intron));
    const QString key = QLatin1String(GeneFilter::kLocationParameter);
    for (const LocationCase& c : kLocationCases) {
        for (const QString& stored : {c.word, c.formerLabel}) {
            GeneFilter filter;
            filter.setParameters({{key, stored}});
            EXPECT_EQ(c.word, filter.getLocation()) << stored.toStdString();
            EXPECT_EQ(c.word, filter.getParameters().value(key).toString()) << stored.toStdString();
            // Either spelling gives both forms: "cds" and "Coding region (CDS)" each come back as
            // the word "cds" and as the English label, although the label shown is now Spanish.
            EXPECT_EQ(c.formerLabel, filter.getFormerParameters().value(key).toString()) << stored.toStdString();
        }
    }
    // A translated label was never stored: it names no location.
    GeneFilter filter;
    filter.setParameters({{key, QStringLiteral("Intrón")}});
    // Text that names no location is kept as given, not replaced by a default.
    EXPECT_EQ(QStringLiteral("Intrón"), filter.getLocation());
}

} // namespace
} // namespace Gix
