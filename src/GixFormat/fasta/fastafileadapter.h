#pragma once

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

} // namespace Gix
