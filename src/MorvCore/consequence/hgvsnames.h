#pragma once

#include <QByteArray>
#include <QString>

namespace Gix {

// The parts of HGVS names as the ANN field writes them: positions on a
// transcript ("c.123", "c.-45", "c.*120", "c.123+5", "n.76") and protein
// changes in three-letter form.
namespace HgvsNames {

// The coordinate of the cDNA offset `cdnaOffset` (0-based, may lie before
// or past the transcript of `cdnaLength` bases: up- and downstream): counted
// from the coding sequence's first base at offset `codingStart`, '-' before
// it and '*' after its last, when `codingLength` is positive; from the
// transcript's first base otherwise.
QString coordinate(qint64 cdnaOffset, qint64 cdnaLength, qint64 codingStart, qint64 codingLength);
// The same appended to `out`.
void appendCoordinate(QString& out, qint64 cdnaOffset, qint64 cdnaLength, qint64 codingStart, qint64 codingLength);
// "c." or "n.".
QString prefix(bool coding);
// `anchor` (an exon's coordinate) with "+N" or "-N" for an intron base N
// bases from it.
QString intronCoordinate(const QString& anchor, qint64 distance);
// "+N" or "-N" appended to `out`.
void appendIntronDistance(QString& out, qint64 distance);

// The complementary base (case kept); any other byte unchanged.
char complement(char base);
// The bases of `bases` complemented and reversed.
QByteArray reverseComplement(const QByteArray& bases);

// "Arg412Cys" parts: the three-letter name of a one-letter amino acid;
// "???" for '?', the amino acid of a codon cut short.
QString aminoAcid(char letter);

} // namespace HgvsNames

} // namespace Gix
