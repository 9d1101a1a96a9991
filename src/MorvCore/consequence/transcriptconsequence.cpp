/*
 * Finds the entry whose first term has the lowest severity rank.
 */
#include "MorvCore/consequence/transcriptconsequence.h"

namespace Gix {

const TranscriptConsequence* mostSevere(const VariantConsequences& consequences) {
    const TranscriptConsequence* found = nullptr;
    for (const TranscriptConsequence& consequence : consequences) {
        if (consequence.terms.isEmpty()) {
            continue;
        }
        // Strictly less, so the earliest of equally severe entries wins. The result points into
        // `consequences` and lives no longer than its element.
        if (found == nullptr || ConsequenceTerms::severityRank(consequence.terms.first()) <
                                    ConsequenceTerms::severityRank(found->terms.first())) {
            found = &consequence;
        }
    }
    return found;
}

} // namespace Gix
