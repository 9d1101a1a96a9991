#pragma once

#include <QByteArray>
#include <QString>

namespace Gix {

// A table from codons to amino acids: the standard code, or the vertebrate
// mitochondrial one for a chromosome named as the mitochondrion is.
class GeneticCode {
public:
    static const GeneticCode& standard();
    static const GeneticCode& vertebrateMitochondrial();
    // The code of the chromosome named `sequenceName`: the mitochondrial one
    // for "chrM", "M", "MT" and "chrMT", case aside; the standard otherwise.
    static const GeneticCode& forSequence(const QString& sequenceName);

    // The one-letter amino acid of `codon` (three bases, case aside): '*'
    // for a stop, 'X' for a codon with a base other than A, C, G, T.
    char translate(const char* codon) const;
    char translate(const QByteArray& codon) const;
    // Whether `codon` may start translation (ATG in both; the alternative
    // starts of each table too).
    bool isStart(const QByteArray& codon) const;
    QString name() const { return tableName; }

    // "Arg", "Ter" for '*', "Xaa" for an unknown letter.
    static QString threeLetter(char aminoAcid);

private:
    GeneticCode(const char* aminoAcids, const char* starts, const char* name);

    // 64 letters, codons in TCAG order (TTT, TTC, TTA, TTG, TCT, ...), as
    // the published tables list them; starts marks 'M' where a codon may
    // start.
    const char* aminoAcids;
    const char* starts;
    QString tableName;
};

} // namespace Gix
