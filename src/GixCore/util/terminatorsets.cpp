/*
 * Builds the byte sets that readers and parsers test against; each is made once, on its first
 * call, even with several threads, and the reference returned stays valid until the program's
 * static objects are destroyed.
 */
#include "GixCore/util/terminatorsets.h"

#include <initializer_list>

namespace Gix {

namespace {

TerminatorSet setOf(std::initializer_list<unsigned char> bytes) {
    TerminatorSet set;
    for (unsigned char byte : bytes) {
        set.set(byte);
    }
    return set;
}

} // namespace

const TerminatorSet& TerminatorSets::lineBreaks() {
    static const TerminatorSet set = setOf({'\n', '\r'});
    return set;
}

const TerminatorSet& TerminatorSets::whitespace() {
    static const TerminatorSet set = setOf({'\t', '\n', '\v', '\f', '\r', ' '});
    return set;
}

const TerminatorSet& TerminatorSets::digits() {
    static const TerminatorSet set = setOf({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    return set;
}

} // namespace Gix
