#pragma once

#include <QString>

namespace Gix {

class FastaParserCallback;
class GixOpStatus;
class IOAdapter;

struct FastaParserSettings {
    // The most sequence bytes handed to the callback at once.
    int chunkSize = 1048576;
};

// Reads every record of the adapter: a header line, which starts with '>'
// (white space before the first one is skipped), then sequence bytes up to
// the next line that starts with '>', handed on without white space in
// chunks of exactly settings.chunkSize bytes but the last of each record.
// Stops at the first error or cancel on `os`, and on a failed read of the
// input, which it reports as an error. Sequence bytes are letters, '*' and
// '-'; white space (a CR too) between them is dropped. Anything else there,
// a file that does not start with a header line, control bytes (non-ASCII
// bytes too, in sequence data) and an over-long header are errors naming
// the file and the line, and the character where it is one.
void parseFasta(IOAdapter* adapter, FastaParserCallback* callback, const FastaParserSettings& settings, GixOpStatus& os);

// The name a record of a multi-record file gets: the first word of its
// header line, without the '>'; empty when the line has no word.
QString fastaRecordName(const char* header, int length);

} // namespace Gix
