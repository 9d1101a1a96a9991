#pragma once

namespace Gix {

// The imports pass sequence data through blocks of a mebibyte. Whether
// glibc hands such a block out as a fresh mapping, or trims it off the heap
// once freed, hangs on the heap's layout: either way every block is faulted
// in anew, and a FASTA import takes half as long again as with the blocks
// kept. Fixed thresholds keep them, whatever the layout. Called first thing
// in main(); nothing elsewhere than on glibc.
void keepLargeBlocksOnTheHeap();

} // namespace Gix
