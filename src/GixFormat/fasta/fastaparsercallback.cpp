/*
 * Defines the callback interface's virtual destructor out of line, in one place.
 */
#include "GixFormat/fasta/fastaparsercallback.h"

namespace Gix {

FastaParserCallback::~FastaParserCallback() = default;

} // namespace Gix
