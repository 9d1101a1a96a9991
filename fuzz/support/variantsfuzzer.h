#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "MorvFormat/delimiteddatavariationreader.h"

namespace Gix {

// Reads the input as an SNP file of the reader `createReader` makes (once, for
// every input) into a new
// session database, against a genome database of the sequences chr1, chr2
// and chr3. A file that fails must leave no track (the whole file or nothing
// of it); one read without an error must register every track it stored.
int fuzzVariants(std::unique_ptr<DelimitedDataVariationReader> (*createReader)(), const uint8_t* data, size_t size);

} // namespace Gix
