#pragma once

#include <bitset>

namespace Gix {

// A set of byte values, indexed by the unsigned byte.
using TerminatorSet = std::bitset<256>;

// How readUntil treats the terminator bytes it meets.
enum class TerminatorMode : int {
    // Stop before the first terminator; it stays unread.
    Exclude = 0,
    // Read the run of terminators and count it.
    Include = 1,
    // Read the run of terminators but leave it out of the count.
    Discard = 2,
};

class TerminatorSets {
public:
    // LF and CR.
    static const TerminatorSet& lineBreaks();
    // TAB, LF, VT, FF, CR and space.
    static const TerminatorSet& whitespace();
    static const TerminatorSet& digits();
};

} // namespace Gix
