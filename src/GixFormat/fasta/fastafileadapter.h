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

// Reads every record of the adapter: a header line (whatever non-white text
// comes first, '>' or not), then sequence bytes up to the next '>', handed on
// without white space in chunks of exactly settings.chunkSize bytes but the
// last of each record. Stops at the first error or cancel on `os`, and on a
// failed read of the input, which it reports as an error. Control bytes, and
// non-ASCII bytes in sequence data, are refused as binary data; such errors,
// and an over-long header, name the file and the line.
void parseFasta(IOAdapter* adapter, FastaParserCallback* callback, const FastaParserSettings& settings, GixOpStatus& os);

// The name a record of a multi-record file gets: the first word of its
// header line, without the '>'; empty when the line has no word.
QString fastaRecordName(const char* header, int length);

} // namespace Gix
