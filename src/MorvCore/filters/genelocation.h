#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Gix {

// Where the gene filter looks for a variant (GeneFilter describes each).
enum class GeneLocation { Any, Gene, Exon, Cds, Utr, Intron, Intergenic };

// The gene locations by the words that are stored and typed, and by the
// labels that are shown. The words ("any", "gene", "exon", "cds", "utr",
// "intron", "intergenic") are what a session stores and what `morv variants
// --filter gene:WORD` takes, whatever the language the program shows; the
// labels are for display only.
namespace GeneLocations {

// The seven locations, in the order the gene filter's editor lists them.
QList<GeneLocation> all();
QString word(GeneLocation location);
// The location `text` is the word of, case and all; nullopt for any other
// text.
std::optional<GeneLocation> fromWord(const QString& text);
// The location a session stores: its word, or the untranslated label that
// sessions stored before they stored words ("Intron", "Coding region
// (CDS)"); nullopt for any other text.
std::optional<GeneLocation> fromStored(const QString& text);
// "Any", "Gene", "Exon", "Coding region (CDS)", "Untranslated region (UTR)",
// "Intron" or "Intergenic", translated.
QString label(GeneLocation location);
// The label untranslated, as sessions stored it before they stored words.
QString formerLabel(GeneLocation location);

} // namespace GeneLocations

} // namespace Gix
