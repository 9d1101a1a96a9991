#pragma once

#include <QString>

namespace Gix {

class FastaParserCallback;
class GixOpStatus;
class IOAdapter;

// Longer header lines are refused: such a line is sequence data without its
// line breaks or another file, and held whole it would take the memory that
// reading a chromosome in chunks saves.
constexpr int kMaxFastaHeaderBytes = 64 * 1024 * 1024;

struct FastaParserSettings {
    // The most sequence bytes handed to the callback at once.
    int chunkSize = 1048576;
};

// Reads every record of the adapter: a header line, which starts with '>'
// and is UTF-8 text of any length up to kMaxFastaHeaderBytes (a UTF-8 byte
// order mark and white space before the first one are skipped), then
// sequence bytes up to the next line that starts with '>', handed on without
// white space in chunks of exactly settings.chunkSize bytes but the last of
// each record. Stops at the first error or cancel on `os`, and on a failed
// read of the input, which it reports as an error. Sequence bytes are
// letters, '*' and '-'; white space (a CR too) between them is dropped.
// Anything else there, a file that does not start with a header line, a
// record without sequence bytes, control bytes (non-ASCII bytes too, in
// sequence data), a record name that is not UTF-8 and an over-long header
// are errors naming the file and the line, and the character or the record
// where it is one. A header line that is not UTF-8 beyond its name is a
// warning, for the first such line only.
void parseFasta(IOAdapter* adapter, FastaParserCallback* callback, const FastaParserSettings& settings, GixOpStatus& os);

// The name a record of a multi-record file gets: the first word of its
// header line, without the '>', decoded as UTF-8; empty when the line has
// no word.
QString fastaRecordName(const char* header, int length);

} // namespace Gix
