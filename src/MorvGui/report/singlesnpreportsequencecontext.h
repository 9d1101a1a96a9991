#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVector>

#include <array>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixregion.h"

namespace Gix {

class GeneInfo;
class GeneticCode;
class GixOpStatus;
class GixSequenceDbi;

namespace SingleSnpReportNS {

// The reference bases a little way either side of the SNP and, for each
// coding transcript, its whole codons that touch them, in the transcript's
// frame and strand: what the overview shows zoomed in. Read once; a codon
// spliced across an intron takes its other bases from the next exon, so
// those are read too, and nothing more.
class SequenceContext {
public:
    // Bases either side of the SNP: a view of at most the overview's
    // sequence span that holds the SNP lies within them.
    static constexpr qint64 kFlank = 160;

    struct Codon {
        // 1-based, counting the coding sequence's whole codons from its 5'
        // end: the amino acid's number.
        qint64 number = 0;
        // 1-based sequence positions of its bases in transcript order (they
        // run down the sequence on the minus strand).
        std::array<qint64, 3> positions{};
        // On the transcript's strand, upper case.
        QByteArray bases;
        char aminoAcid = 'X';

        bool covers(qint64 position) const;
    };

    SequenceContext() = default;

    // The bases of the sequence `sequenceId` kFlank either side of
    // `position` (fewer at the sequence's ends), and the codons of each of
    // `genes` (in their order) there, translated with `code`. Empty, with
    // the error on `os`, when a read fails.
    static SequenceContext read(GixSequenceDbi* sequenceDbi, const GixDataId& sequenceId, qint64 position,
                                const QList<GeneInfo>& genes, const GeneticCode& code, GixOpStatus& os);

    bool isEmpty() const { return bases.isEmpty(); }
    // The stretch the reference bases cover, 1-based.
    GixRegion region() const { return GixRegion(firstPosition, bases.size()); }
    // The reference base at 1-based `position`, upper case; 0 outside the
    // stretch.
    char baseAt(qint64 position) const;
    // The codons of genes[row] along the transcript, 5' to 3'; empty for a
    // non-coding transcript or one without coding bases near the SNP.
    const QVector<Codon>& codons(int row) const;

private:
    qint64 firstPosition = 0;
    QByteArray bases;
    QList<QVector<Codon>> transcriptCodons;
};

} // namespace SingleSnpReportNS
} // namespace Gix
