/*
 * Translates codons by turning three bases into an index from 0 to 63 and reading that place in a
 * 64-letter string. Each code is a static object made on first use, pairing an amino acid string
 * with a string of start marks, and forSequence() picks one by the sequence's name.
 */
#include "MorvCore/consequence/geneticcode.h"

namespace Gix {

namespace {

// Index of a base in the tables' TCAG order; -1 for any other byte.
int baseIndex(char base) {
    switch (base) {
        case 'T':
        case 't':
        case 'U':
        case 'u':
            return 0;
        case 'C':
        case 'c':
            return 1;
        case 'A':
        case 'a':
            return 2;
        case 'G':
        case 'g':
            return 3;
        default:
            return -1;
    }
}

// Reads the bases as base-4 digits, first base highest: ATG is 2 * 16 + 0 * 4 + 3 = 35, where both
// amino acid strings hold 'M'. One unknown base makes the whole codon -1.
int codonIndex(const char* codon) {
    const int first = baseIndex(codon[0]);
    const int second = baseIndex(codon[1]);
    const int third = baseIndex(codon[2]);
    if (first < 0 || second < 0 || third < 0) {
        return -1;
    }
    return first * 16 + second * 4 + third;
}

} // namespace

// Keeps the two table pointers without copying, so they must outlive the object; string literals
// do.
GeneticCode::GeneticCode(const char* aminoAcids, const char* starts, const char* name)
    : aminoAcids(aminoAcids), starts(starts), tableName(QString::fromLatin1(name)) {}

const GeneticCode& GeneticCode::standard() {
    static const GeneticCode code("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG",
                                  "---M------**--*----M---------------M----------------------------",
                                  "Standard");
    return code;
}

const GeneticCode& GeneticCode::vertebrateMitochondrial() {
    static const GeneticCode code("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG",
                                  "----------**--------------------MMMM----------**---M------------",
                                  "Vertebrate_Mitochondrial");
    return code;
}

const GeneticCode& GeneticCode::forSequence(const QString& sequenceName) {
    // The whole name must match, so a longer name that merely starts with "chrM" gets the standard
    // code.
    const QString name = sequenceName.toLower();
    if (name == QLatin1String("chrm") || name == QLatin1String("m") || name == QLatin1String("mt") ||
        name == QLatin1String("chrmt")) {
        return vertebrateMitochondrial();
    }
    return standard();
}

// Needs three readable bytes at `codon`. CTN gives 'X' even though all four CT codons are leucine.
char GeneticCode::translate(const char* codon) const {
    const int index = codonIndex(codon);
    return index < 0 ? 'X' : aminoAcids[index];
}

// Bytes after the third are ignored.
char GeneticCode::translate(const QByteArray& codon) const {
    return codon.size() < 3 ? 'X' : translate(codon.constData());
}

bool GeneticCode::isStart(const QByteArray& codon) const {
    if (codon.size() < 3) {
        return false;
    }
    const int index = codonIndex(codon.constData());
    // The strings also carry '*' marks, which do not count as starts.
    return index >= 0 && starts[index] == 'M';
}

QString GeneticCode::threeLetter(char aminoAcid) {
    static const char* const kNames[26] = {"Ala", "Asx", "Cys", "Asp", "Glu", "Phe", "Gly", "His", "Ile",
                                           "Xle", "Lys", "Leu", "Met", "Asn", "Pyl", "Pro", "Gln", "Arg",
                                           "Ser", "Thr", "Sec", "Val", "Trp", "Xaa", "Tyr", "Glx"};
    // Handled before the range check, which would turn '*' into "Xaa".
    if (aminoAcid == '*') {
        return QStringLiteral("Ter");
    }
    if (aminoAcid < 'A' || aminoAcid > 'Z') {
        return QStringLiteral("Xaa");
    }
    return QString::fromLatin1(kNames[aminoAcid - 'A']);
}

} // namespace Gix
