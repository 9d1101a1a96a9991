// readVariants of the "VCF4" reader; the input is the file.

#include "support/variantsfuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return Gix::fuzzVariants(&Gix::DelimitedDataVariationReader::createVcf4Reader, data, size);
}
