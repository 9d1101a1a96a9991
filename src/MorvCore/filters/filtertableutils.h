#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class FilterTableDbi;
class GixOpStatus;
class GixVariantDbi;

// The filtered-track table of a session database read as lists of variant
// tracks. Each function first checks its stores: a null variant store fails
// a recovery check with "Variant DBI is NULL", a null filter table with
// "Filter TableDBI is NULL", and nothing is done. Storage errors are set on
// `os`; lists are then empty.
namespace FilterTableUtils {

// Removes every track that the table lists under `filterName`, with its
// variants and its object, and the rows naming it. A row goes before its
// track, so that a failure in between leaves an unlisted track rather than a
// row naming no track; a track already gone from the store only loses its
// rows.
void removeFilteredTracks(const QString& filterName, FilterTableDbi* filterTableDbi, GixVariantDbi* variantDbi,
                          GixOpStatus& os);
// The tracks listed as "initial_track" (the imported ones), in table order.
QList<GixVariantTrack> getInitialTracks(FilterTableDbi* filterTableDbi, GixVariantDbi* variantDbi, GixOpStatus& os);
// The imported tracks for "Default" (the all-variants filter, whose view is
// the imported tracks themselves), else the tracks listed under
// `filterName`, in table order.
QList<GixVariantTrack> getTracksByFilterName(const QString& filterName, FilterTableDbi* filterTableDbi,
                                             GixVariantDbi* variantDbi, GixOpStatus& os);

// Chromosome names in the order a reader expects them: "chr2" before
// "chr10", case aside.
bool chromosomeNameLess(const QString& left, const QString& right);
// `tracks` as a sorted view by `key` takes them, each ranked by its
// chromosome name (`chromosomes`, one per track): for the start position,
// a position being a place on a chromosome, by the chromosome's place in
// `genomeOrder` (the genome's chromosomes in its order), tracks of one
// chromosome alike; for any other key in chromosomeNameLess order.
QList<GixVariantViewTrack> viewTracks(const QList<GixVariantTrack>& tracks, const QStringList& chromosomes,
                                      GixVariantSortKey key, const QStringList& genomeOrder);

} // namespace FilterTableUtils

} // namespace Gix
