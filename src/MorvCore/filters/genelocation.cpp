/*
 * Translates gene locations to and from the words sessions store and the labels users see, all
 * from one constant table scanned from the top. Reading compares exact text, words before labels;
 * writing finds the row of the location. The table holds untranslated text, and a translation is
 * made only when a label is asked for.
 */
#include "MorvCore/filters/genelocation.h"

#include <QCoreApplication>


namespace Gix {

namespace {

// The labels keep the translation context of the gene filter, where they
// were first translated.
const char* const kLabelContext = "Gix::GeneFilter";

struct LocationNames {
    GeneLocation location;
    const char* word;
    const char* label;
};

// In GeneLocations::all() order.
const LocationNames kLocations[] = {
    {GeneLocation::Any, "any", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Any")},
    {GeneLocation::Gene, "gene", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Gene")},
    {GeneLocation::Exon, "exon", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Exon")},
    {GeneLocation::Cds, "cds", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Coding region (CDS)")},
    {GeneLocation::Utr, "utr", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Untranslated region (UTR)")},
    {GeneLocation::Intron, "intron", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Intron")},
    {GeneLocation::Intergenic, "intergenic", QT_TRANSLATE_NOOP("Gix::GeneFilter", "Intergenic")},
};

const LocationNames& namesOf(GeneLocation location) {
    for (const LocationNames& names : kLocations) {
        if (names.location == location) {
            return names;
        }
    }
    // Reached only by a value outside the enum, as a cast could make; it reads as Any, so callers
    // need no null check.
    return kLocations[0];
}

} // namespace

namespace GeneLocations {

QList<GeneLocation> all() {
    QList<GeneLocation> locations;
    for (const LocationNames& names : kLocations) {
        locations.append(names.location);
    }
    return locations;
}

QString word(GeneLocation location) {
    return QLatin1String(namesOf(location).word);
}

std::optional<GeneLocation> fromWord(const QString& text) {
    for (const LocationNames& names : kLocations) {
        if (text == QLatin1String(names.word)) {
            return names.location;
        }
    }
    return std::nullopt;
}

// No earlier label equals a word: "Gene" is not "gene".
std::optional<GeneLocation> fromStored(const QString& text) {
    // "Intron" misses every word, since the comparison minds case, and is then found among the
    // labels; "intron" ends here.
    const std::optional<GeneLocation> byWord = fromWord(text);
    if (byWord.has_value()) {
        return byWord;
    }
    for (const LocationNames& names : kLocations) {
        if (text == QLatin1String(names.label)) {
            return names.location;
        }
    }
    return std::nullopt;
}

QString label(GeneLocation location) {
    // Translated at each call, so a translator installed later takes effect; without a translation
    // Qt returns the label itself.
    return QCoreApplication::translate(kLabelContext, namesOf(location).label);
}

QString formerLabel(GeneLocation location) {
    return QLatin1String(namesOf(location).label);
}

} // namespace GeneLocations

} // namespace Gix
