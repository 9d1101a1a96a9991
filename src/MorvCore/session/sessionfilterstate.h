#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace Gix {

class GixDbi;
class GixOpStatus;
class VariationFilter;

// What a session file stores about its filters, as Meta properties: per
// filter the parameters its results were computed with and a note of what
// they answer, and the filter shown last. A note ties stored results to
// the filter's parameters, the session's imported tracks (ids and counts),
// the genome database's file (size and time) and the result tracks with
// their counts, so that results another program rewrote are not taken for
// them. Reads and writes go through the given session database on the
// calling thread.
namespace SessionFilterState {

// Followed by the filter's name: the note of what its stored results answer.
constexpr const char* kResultsPropertyPrefix = "morv-filter-results:";
// Followed by the filter's name: its parameters as an encoded query
// ("KEY=VALUE&...").
constexpr const char* kParametersPropertyPrefix = "morv-filter-parameters:";
// The name of the filter shown last.
constexpr const char* kCurrentFilterProperty = "morv-current-filter";

QString encodeParameters(const QVariantMap& parameters);
QVariantMap decodeParameters(const QString& text);

// Whether results of the filter stored under `filterName` are kept in the
// session: "Default" (every variant) has none, its view being the imported
// tracks.
bool storesResults(const QString& filterName);

// The imported tracks with their counts, and the genome file: what the
// results answer over. `variantCount` gets the sum of the counts.
QString describeInputs(GixDbi* session, GixDbi* genome, qint64& variantCount, GixOpStatus& os);
// The note stored with results of `filterName` computed with `parameters`
// over `inputs`, before the result tracks are listed in it.
QString resultsNote(const QString& filterName, const QVariantMap& parameters, const QString& inputs);
// Whether the session stores results of `filter` that answer its current
// parameters (or its former ones, VariationFilter::getFormerParameters())
// over `inputs`; false when that cannot be read.
bool storesResultsFor(GixDbi* session, const VariationFilter& filter, const QString& inputs);
// Notes the results of `filterName` now listed in the filtered-track table
// as answering `parameters` over `inputs`: called inside the transaction
// that stored them.
void noteResults(GixDbi* session, const QString& filterName, const QVariantMap& parameters, const QString& inputs,
                 GixOpStatus& os);

// The parameters the session stores for `filterName`; none when it stores
// none or they cannot be read.
std::optional<QVariantMap> storedParameters(GixDbi* session, const QString& filterName);
// The filter shown last; empty when none is stored or it cannot be read.
QString storedCurrentFilter(GixDbi* session);
// Writes only when it changes: showing a session writes nothing.
void storeCurrentFilter(GixDbi* session, const QString& filterName, GixOpStatus& os);

} // namespace SessionFilterState

} // namespace Gix
