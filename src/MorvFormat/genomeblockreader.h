#pragma once

#include <QByteArray>

#include <vector>

#include "GixCore/dbi/gixdataid.h"

namespace Gix {

class GixOpStatus;
class GixSequenceDbi;

// A genome's bases read in blocks of kBlockSize bytes on the sequence
// store's chunk grid, the last few blocks kept: records that come sorted by
// position read each block once, and nothing holds a whole chromosome.
class GenomeBlockReader {
public:
    static constexpr qint64 kBlockSize = 1048576;

    // `sequenceDbi` is the genome's, not owned, and must outlive this object.
    GenomeBlockReader(GixSequenceDbi* sequenceDbi, int cachedBlocks);

    // Whether the block starting at 0-based `blockStart` (a multiple of
    // kBlockSize) is held.
    bool isHeld(const GixDataId& sequenceId, qint64 blockStart) const;
    // The bases from 0-based `start` on, at most `length` of them: fewer at
    // the sequence's end, none on a storage error, which stays on `os`.
    QByteArray basesAt(const GixDataId& sequenceId, qint64 start, qint64 length, GixOpStatus& os);

private:
    struct Block {
        GixDataId sequenceId;
        qint64 start = 0;
        QByteArray bases;
    };

    const Block& blockAt(const GixDataId& sequenceId, qint64 blockStart, GixOpStatus& os);

    GixSequenceDbi* sequenceDbi;
    size_t cachedBlocks;
    // Most recently used first.
    std::vector<Block> blocks;
};

} // namespace Gix
