#pragma once

#include <QString>

#include "GixCore/dbi/gixvarianttrack.h"

namespace Gix {

class GixDbi;
class GixOpStatus;
class GixVariant;
class VariationFilter;

// Where a filter run sends the variants that pass, track by track.
class FilterRunSink {
public:
    virtual ~FilterRunSink();
    // Before the variants of an imported track; `chromosome` is the name of
    // the sequence it lies on (empty when it cannot be read).
    virtual void beginTrack(const GixVariantTrack& importedTrack, const QString& chromosome, GixOpStatus& os);
    virtual void add(const GixVariant& variant, GixOpStatus& os) = 0;
    // After the last variant of the track, unless the run stopped.
    virtual void endTrack(GixOpStatus& os);
};

// Runs one filter over a session's imported tracks.
namespace FilterRunner {

// Variants filtered between two progress reports and looks at the status.
constexpr int kProgressInterval = 8192;

// Sends every variant of the imported tracks of `session` that `filter`
// passes to `sink`: the tracks in table order, each in insertion order, the
// filter's genome scope set to the genome's features (`genome` may be null)
// on the track's sequence and cleared at the end. Sets the share done on
// `os` now and then; a canceled `os` stops the run between two variants.
// The filter is used on the calling thread only.
void run(VariationFilter& filter, GixDbi* session, GixDbi* genome, FilterRunSink& sink, GixOpStatus& os);

// Replaces the results the session stores for `filter`, with the note of
// what they answer (SessionFilterState), in one transaction: the new tracks
// are written first and listed, and the earlier ones removed, at the end,
// so that until then readers of the session see the earlier results whole,
// and a failure or a cancel leaves the file as it was. Does nothing for a
// filter whose results are not stored.
void computeResults(VariationFilter& filter, GixDbi* session, GixDbi* genome, GixOpStatus& os);

} // namespace FilterRunner

} // namespace Gix
