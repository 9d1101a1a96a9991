#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include "GixCore/dbi/gixdataid.h"
#include "MorvCore/consequence/transcriptconsequence.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

// Says what variants do to the transcripts of a genome database: the terms
// and impacts of the ANN field, the HGVS names and the positions, from the
// stored exons, coding regions (with their phases) and bases. One object
// serves many variants, fastest when they come sorted by chromosome and
// position: it holds the genes of the chromosome of the last variant in
// memory and a few blocks of its bases, never a whole chromosome's bases.
// Used from one thread at a time.
class ConsequenceAnnotator {
public:
    // Raised by every change that alters what annotate() answers for some
    // variant: a session's stored consequence filter results name the
    // revision they were computed by, and those of another are computed
    // again rather than shown as they were.
    static constexpr int kRevision = 1;
    // How far from a transcript a variant is upstream or downstream of it.
    static constexpr qint64 kUpDownstreamDistance = 5000;

    // `genomeDbi` is a genome database (its feature and sequence stores),
    // not owned; it must outlive this object.
    explicit ConsequenceAnnotator(GixDbi* genomeDbi);
    ~ConsequenceAnnotator();
    ConsequenceAnnotator(const ConsequenceAnnotator&) = delete;
    ConsequenceAnnotator& operator=(const ConsequenceAnnotator&) = delete;

    // The consequences of the variant at 1-based `position` of the sequence
    // `sequenceId` with reference allele `ref` and alternative alleles
    // `alts`, as VCF writes them (an indel with its padding base; a
    // simple-format SNP has one alternative). An allele that is no sequence
    // (symbolic, '*', '.') gets no entry. The genetic code is chosen by the
    // sequence's name (GeneticCode::forSequence). Empty, with the error on
    // `os`, on a storage error.
    VariantConsequences annotate(const GixDataId& sequenceId, qint64 position, const QByteArray& ref,
                                 const QList<QByteArray>& alts, GixOpStatus& os);

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace Gix
