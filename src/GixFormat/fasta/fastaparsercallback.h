#pragma once

#include <QtGlobal>

namespace Gix {

class GixOpStatus;

// Receives what parseFasta reads: header lines exactly as read (with '>' and
// line breaks) and whitespace-free sequence chunks.
class FastaParserCallback {
public:
    virtual ~FastaParserCallback();

    // `position` is where the data starts in the (decompressed) input.
    virtual void onFastaData(qint64 position, bool isSequence, const char* data, int length, GixOpStatus& os) = 0;
};

} // namespace Gix
