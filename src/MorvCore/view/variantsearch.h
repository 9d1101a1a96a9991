#pragma once

#include <QList>
#include <QString>

namespace Gix {

class GixOpStatus;
class VariantView;

// What VariantSearch::search() found.
struct VariantSearchResult {
    enum class Kind {
        NotFound,
        PublicId,
        Position,
        Gene,
    };
    Kind kind = Kind::NotFound;
    // The view's rows that match, ascending; for a gene, the SNPs inside it.
    // At most VariantSearch::kLimit.
    QList<qint64> rows;
    bool truncated = false;
    // For a gene: its name as stored, its chromosome and span (the union of
    // its transcripts on that chromosome), positions as the table shows
    // them, both included.
    QString geneName;
    QString chromosome;
    qint64 firstPosition = 0;
    qint64 lastPosition = 0;
};

// Searches over a view. Runs on the thread that reads the view.
namespace VariantSearch {

// A search lists at most this many rows.
constexpr int kLimit = 10000;

// Whether some track of the view lacks its search indexes.
bool needsIndexes(const VariantView& view, GixOpStatus& os);
// Builds the search indexes the view's tracks lack, in the session file; a
// canceled `os` stops between tracks.
void buildIndexes(const VariantView& view, GixOpStatus& os);
// Finds `text` among the view's rows: a position ("26300", "26,300",
// "chr1:26300", the chromosome as the view names it, case aside, or as an
// import matches it) matches the SNPs at the first position at or after it
// on that chromosome (on each chromosome without one); otherwise a public
// id, exactly; otherwise a gene or transcript whose note or name is `text`,
// whose rows are the SNPs inside it. Works without indexes too, by reading
// the tracks.
VariantSearchResult search(const VariantView& view, const QString& text, GixOpStatus& os);

} // namespace VariantSearch

} // namespace Gix
