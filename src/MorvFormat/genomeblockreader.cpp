/*
 * Cuts base ranges out of fixed-size blocks, asking the sequence store only for blocks not held.
 * basesAt walks a range block by block through blockAt, which moves each block it returns to the
 * front of the list. That order decides which block is dropped, so reading changes shared state.
 */
#include "MorvFormat/genomeblockreader.h"

#include <algorithm>

#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

// At least one block is kept, so blockAt never pops from an empty list.
GenomeBlockReader::GenomeBlockReader(GixSequenceDbi* sequenceDbi, int cachedBlocks)
    : sequenceDbi(sequenceDbi), cachedBlocks(size_t(std::max(1, cachedBlocks))) {
}

bool GenomeBlockReader::isHeld(const GixDataId& sequenceId, qint64 blockStart) const {
    return std::any_of(blocks.cbegin(), blocks.cend(), [&](const Block& block) {
        return block.start == blockStart && block.sequenceId == sequenceId;
    });
}

QByteArray GenomeBlockReader::basesAt(const GixDataId& sequenceId, qint64 start, qint64 length, GixOpStatus& os) {
    QByteArray result;
    // A start of -3 with length 10 becomes 0 with 7.
    if (start < 0) {
        length += start;
        start = 0;
    }
    for (qint64 position = start; position < start + length;) {
        const qint64 blockStart = position - position % kBlockSize;
        const Block& block = blockAt(sequenceId, blockStart, os);
        const qint64 offset = position - blockStart;
        // Start 1048570 with length 10 takes 6 bases here, then 4 from the next block.
        const qint64 taken = std::min(start + length - position, static_cast<qint64>(block.bases.size()) - offset);
        // Past the sequence's end nothing is taken, and position would never advance.
        if (os.hasError() || taken <= 0) {
            break;
        }
        result.append(block.bases.constData() + offset, taken);
        position += taken;
    }
    return os.hasError() ? QByteArray() : result;
}

// The reference holds only until the next call, which may shift or drop blocks.
const GenomeBlockReader::Block& GenomeBlockReader::blockAt(const GixDataId& sequenceId, qint64 blockStart,
                                                           GixOpStatus& os) {
    const auto cached = std::find_if(blocks.begin(), blocks.end(), [&](const Block& block) {
        return block.start == blockStart && block.sequenceId == sequenceId;
    });
    if (cached != blocks.end()) {
        std::rotate(blocks.begin(), cached, cached + 1);
        return blocks.front();
    }
    if (blocks.size() == cachedBlocks) {
        blocks.pop_back();
    }
    Block block{sequenceId, blockStart, sequenceDbi->getSequenceData(sequenceId, GixRegion(blockStart, kBlockSize), os)};
    blocks.insert(blocks.begin(), std::move(block));
    return blocks.front();
}

} // namespace Gix
