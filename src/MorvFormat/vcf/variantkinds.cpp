/*
 * Sorts each ALT allele of a record into one kind by comparing it with REF, and ORs the kinds into
 * a mask. classify() splits the ALT list and passes each allele on; names() and words() turn the
 * mask back into text through one table, whose order is the order of the output.
 */
#include "MorvFormat/vcf/variantkinds.h"

#include <QStringList>

namespace Gix {

namespace VariantKinds {

namespace {

struct KindName {
    Kind kind;
    const char* name;
    const char* word;
};

constexpr KindName kKindNames[] = {
    {Snv, "SNV", "snv"},
    {Mnv, "MNV", "mnv"},
    {Insertion, "insertion", "insertion"},
    {Deletion, "deletion", "deletion"},
    {Indel, "indel", "indel"},
    {Symbolic, "symbolic", "symbolic"},
    {Overlapping, "overlapping deletion", "overlap"},
    {Reference, "reference site", "ref"},
};

bool sameBase(char a, char b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return upper(a) == upper(b);
}

// The simple format writes an empty allele as "-".
QByteArrayView withoutDash(QByteArrayView allele) {
    return allele == QByteArrayView("-") ? QByteArrayView() : allele;
}

bool isSymbolic(QByteArrayView alt) {
    return alt.contains('<') || alt.contains('[') || alt.contains(']') || alt.startsWith('.') || alt.endsWith('.');
}

int classifyAllele(QByteArrayView ref, QByteArrayView alt) {
    // The special spellings are tested before any bases are compared. "." has to come before
    // isSymbolic(), which would take its dot for a breakend.
    if (alt == QByteArrayView(".")) {
        return Reference;
    }
    if (alt == QByteArrayView("*")) {
        return Overlapping;
    }
    if (isSymbolic(alt)) {
        return Symbolic;
    }
    ref = withoutDash(ref);
    alt = withoutDash(alt);
    // With equal lengths the length alone tells Snv from Mnv. Alleles that differ only in case, or
    // are both empty, count as Reference.
    if (ref.size() == alt.size()) {
        qsizetype same = 0;
        while (same < ref.size() && sameBase(ref[same], alt[same])) {
            ++same;
        }
        if (same == ref.size()) {
            return Reference;
        }
        return ref.size() == 1 ? Snv : Mnv;
    }
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(ref.size(), alt.size());
    while (prefix < shorter && sameBase(ref[prefix], alt[prefix])) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix: for "A" to "AA" the prefix is 1, and counting the
    // same A again would leave -1 bases of REF. For "ATG" to "AG" prefix and suffix are 1 each,
    // which leaves one base of REF and none of ALT, a Deletion.
    while (suffix < shorter - prefix && sameBase(ref[ref.size() - 1 - suffix], alt[alt.size() - 1 - suffix])) {
        ++suffix;
    }
    if (ref.size() - prefix - suffix == 0) {
        return Insertion;
    }
    if (alt.size() - prefix - suffix == 0) {
        return Deletion;
    }
    return Indel;
}

QString joined(int kinds, bool words) {
    QStringList parts;
    for (const KindName& kind : kKindNames) {
        if ((kinds & kind.kind) != 0) {
            parts.append(QLatin1String(words ? kind.word : kind.name));
        }
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

int classify(const QByteArray& ref, const QByteArray& alts) {
    if (alts.isEmpty()) {
        return 0;
    }
    int kinds = 0;
    qsizetype start = 0;
    // Empty pieces between commas add nothing. "G,<DEL>" against "A" gives Snv | Symbolic, 1 + 32
    // = 33.
    while (start <= alts.size()) {
        qsizetype end = alts.indexOf(',', start);
        if (end < 0) {
            end = alts.size();
        }
        const QByteArrayView alt(alts.constData() + start, end - start);
        if (!alt.isEmpty()) {
            kinds |= classifyAllele(ref, alt);
        }
        start = end + 1;
    }
    return kinds;
}

QString names(int kinds) {
    return joined(kinds, false);
}

QString words(int kinds) {
    return joined(kinds, true);
}

} // namespace VariantKinds

} // namespace Gix
