#pragma once

#include <QByteArray>
#include <QString>

namespace Gix {

// What the alleles of a variant are, as a mask: a multi-allelic record is one
// record with the kinds of all its alternate alleles.
namespace VariantKinds {

enum Kind : int {
    Snv = 1 << 0,
    Mnv = 1 << 1,
    Insertion = 1 << 2,
    Deletion = 1 << 3,
    // A change of several bases to another number of bases ("ATG" to "TC").
    Indel = 1 << 4,
    // "<DEL>", "<INS:ME>", breakends ("G]17:198982]", "]13:123456]T", ".A").
    Symbolic = 1 << 5,
    // "*": the site lies in a deletion of another record.
    Overlapping = 1 << 6,
    // ALT ".": a reference-only site.
    Reference = 1 << 7,
};

// The kinds of REF against the comma-separated ALT list (the Variant row's
// obsData). A REF and an ALT that share a first base and differ in length
// are an insertion or a deletion, as VCF writes them; of a simple-format
// line, whose alleles need not share that base, the same lengths tell it.
int classify(const QByteArray& ref, const QByteArray& alts);

// The mask's names in the order of the enum, comma-joined: "SNV,insertion".
// Empty for 0.
QString names(int kinds);

// Stable words for the same, for the command line and stored settings:
// "snv,insertion".
QString words(int kinds);

} // namespace VariantKinds

} // namespace Gix
