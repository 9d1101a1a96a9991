/*
 * Builds the report's sentences about one transcript consequence. line() and summary() both start
 * from the joined terms with the impact in brackets; line() then adds the details, while summary()
 * adds the place. nearbyLine() extends line() with the transcript's name, and intergenic entries
 * go through neighbours() instead, as they lie in no transcript. The annotator's message words are
 * looked up in a table of fixed sentences first and are reworded from their parts when they are
 * not in it. The functions keep no state besides that table, which is built on first use.
 */
#include "MorvGui/report/singlesnpreportconsequencetext.h"

#include <QCoreApplication>
#include <QHash>

#include "MorvCore/consequence/transcriptconsequence.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {
namespace ConsequenceText {

namespace {

// What ANN names in place of a neighbour at a chromosome's end.
const char* const kChromosomeStart = "CHR_START";
// neighbours() accepts this word only in second place and CHR_START only in first, which is the
// order in which the pair is written.
const char* const kChromosomeEnd = "CHR_END";

// Translations are found by context and text together, so this context must stay the same string
// as the one in the QT_TRANSLATE_NOOP entries below; otherwise those sentences would show
// untranslated.
QString tr(const char* text) {
    return QCoreApplication::translate("Gix::SingleSnpReportNS::ConsequenceText", text);
}

// The messages the annotator writes, as sentences; others are worded from
// their parts.
QString knownMessage(const QString& word) {
    // Holds the source texts, not their translations. The table is static and built once, so
    // translating at the lookup lets a translator installed later still take effect.
    static const QHash<QString, const char*> sentences{
        {QStringLiteral("WARNING_TRANSCRIPT_INCOMPLETE"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Warning: the transcript's coding sequence is incomplete (its length is no multiple of "
                           "three)")},
        {QStringLiteral("WARNING_TRANSCRIPT_NO_START_CODON"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Warning: the transcript's coding sequence does not begin with a start codon")},
        {QStringLiteral("WARNING_TRANSCRIPT_NO_STOP_CODON"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Warning: the transcript's coding sequence does not end with a stop codon")},
        {QStringLiteral("WARNING_TRANSCRIPT_MULTIPLE_STOP_CODONS"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Warning: the transcript's coding sequence has a stop codon before its end")},
        {QStringLiteral("WARNING_REF_DOES_NOT_MATCH_GENOME"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Warning: the reference allele differs from the genome's bases")},
        {QStringLiteral("WARNING_SEQUENCE_NOT_AVAILABLE"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Warning: the genome has no bases here")},
        {QStringLiteral("ERROR_OUT_OF_CHROMOSOME_RANGE"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Error: the variant lies past the chromosome's end")},
        {QStringLiteral("ERROR_CHROMOSOME_NOT_FOUND"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText", "Error: the genome has no such chromosome")},
        {QStringLiteral("INFO_REALIGN_3_PRIME"),
         QT_TRANSLATE_NOOP("Gix::SingleSnpReportNS::ConsequenceText",
                           "Note: named at its 3'-most place, where the same change can also be written")},
    };
    const auto found = sentences.constFind(word);
    // An empty result tells message() that the word is not in the table.
    return found == sentences.constEnd() ? QString() : tr(found.value());
}

// "WARNING_SOMETHING_ELSE" as "Warning: something else".
QString wordedMessage(const QString& word) {
    // Doubled or leading underscores leave no empty parts behind. A word of nothing but
    // underscores has no parts at all and is returned as it came.
    QStringList parts = word.toLower().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return word;
    }
    const QString kind = parts.first();
    QString lead;
    if (kind == QLatin1String("warning")) {
        lead = tr("Warning");
    } else if (kind == QLatin1String("error")) {
        lead = tr("Error");
    } else if (kind == QLatin1String("info")) {
        lead = tr("Note");
    }
    // Without a known kind in front, or with the kind alone, all the parts make up the sentence:
    // "FOO_BAR" becomes "Foo bar" and "WARNING" becomes "Warning".
    if (lead.isEmpty() || parts.size() == 1) {
        QString sentence = parts.join(QLatin1Char(' '));
        // Reading the first character needs no check: parts is not empty here, and empty parts
        // were skipped by the split.
        sentence[0] = sentence.at(0).toUpper();
        return sentence;
    }
    parts.removeFirst();
    return lead + QStringLiteral(": ") + parts.join(QLatin1Char(' '));
}

QString distanceText(const TranscriptConsequence& consequence) {
    // A negative distance means that the entry has none; zero is a distance and is worded.
    if (consequence.distance < 0) {
        return QString();
    }
    // One base has a wording of its own, as "%1 bases" would read wrongly for it. The number is
    // used only if the terms tell which side the variant is on; with neither term the result is
    // empty.
    const QString bases = consequence.distance == 1 ? tr("1 base") : tr("%1 bases").arg(groupedNumber(consequence.distance));
    if (consequence.terms.contains(ConsequenceTerm::Upstream)) {
        return tr("%1 upstream").arg(bases);
    }
    if (consequence.terms.contains(ConsequenceTerm::Downstream)) {
        return tr("%1 downstream").arg(bases);
    }
    return QString();
}

// "TX.1 (GENE)"; the gene alone without a transcript id; empty for an
// intergenic entry.
QString transcriptName(const TranscriptConsequence& consequence) {
    // An intergenic entry's ids name the genes on either side, which neighbours() words, so they
    // must not pass for a transcript.
    if (consequence.featureType == QLatin1String("intergenic_region")) {
        return QString();
    }
    // A feature id that equals the gene name is written once, not as "GENE (GENE)".
    if (consequence.featureId.isEmpty() || consequence.featureId == consequence.geneName) {
        return consequence.geneName;
    }
    return consequence.geneName.isEmpty() ? consequence.featureId
                                          : QStringLiteral("%1 (%2)").arg(consequence.featureId, consequence.geneName);
}

} // namespace

QString line(const TranscriptConsequence& consequence, bool withAllele) {
    QString text = ConsequenceTerms::joined(consequence.terms) + QStringLiteral(" (") +
                   Impacts::word(consequence.impact) + QLatin1Char(')');
    if (withAllele) {
        text = shortAllele(QString::fromUtf8(consequence.allele)) + QStringLiteral(": ") + text;
    }
    // The details are collected first and joined at the end, so that absent ones leave no stray
    // commas and an entry without any ends after the impact.
    QStringList details;
    QStringList names;
    // The two HGVS names form a single detail, parted by a space, while the details themselves are
    // parted by commas. Either name may be absent.
    for (const QString& name : {consequence.hgvsC, consequence.hgvsP}) {
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    if (!names.isEmpty()) {
        details.append(names.join(QLatin1Char(' ')));
    }
    if (!consequence.codonChange.isEmpty()) {
        details.append(tr("codon %1").arg(consequence.codonChange));
    }
    const QString distance = distanceText(consequence);
    if (!distance.isEmpty()) {
        details.append(distance);
    }
    // Intergenic entries take their neighbours as the last detail, unless neither name field has
    // anything to show.
    if (consequence.featureType == QLatin1String("intergenic_region") &&
        !(consequence.featureId.isEmpty() && consequence.geneName.isEmpty())) {
        details.append(neighbours(consequence));
    }
    return details.isEmpty() ? text : text + QStringLiteral(": ") + details.join(QStringLiteral(", "));
}

QString nearbyLine(const TranscriptConsequence& consequence, bool withAllele) {
    const QString text = line(consequence, withAllele);
    // Empty for an intergenic entry, whose neighbours line() has already written; the text then
    // stays without "of".
    const QString transcript = transcriptName(consequence);
    return transcript.isEmpty() ? text : tr("%1 of %2").arg(text, transcript);
}

QString summary(const TranscriptConsequence& consequence) {
    const QString terms = ConsequenceTerms::joined(consequence.terms) + QStringLiteral(" (") +
                          Impacts::word(consequence.impact) + QLatin1Char(')');
    // Handled before the transcript name is asked for, since that name is empty for intergenic
    // entries and the neighbours would be lost.
    if (consequence.featureType == QLatin1String("intergenic_region")) {
        return consequence.featureId.isEmpty() && consequence.geneName.isEmpty()
                   ? terms
                   : terms + QLatin1Char(' ') + neighbours(consequence);
    }
    const QString transcript = transcriptName(consequence);
    if (transcript.isEmpty()) {
        return terms;
    }
    // The first term alone decides between "of" and "in", so the order of the terms matters, and
    // an entry that names a transcript must have at least one term.
    const bool outside = consequence.terms.first() == ConsequenceTerm::Upstream ||
                         consequence.terms.first() == ConsequenceTerm::Downstream;
    return outside ? tr("%1 of %2").arg(terms, transcript) : tr("%1 in %2").arg(terms, transcript);
}

QStringList messages(const TranscriptConsequence& consequence) {
    QStringList sentences;
    for (const QString& word : consequence.messages) {
        sentences.append(message(word));
    }
    return sentences;
}

QString message(const QString& word) {
    const QString known = knownMessage(word);
    return known.isEmpty() ? wordedMessage(word) : known;
}

QString neighbours(const TranscriptConsequence& consequence) {
    // The gene names are preferred; the feature id stands in only when they are empty.
    const QString& pair = consequence.geneName.isEmpty() ? consequence.featureId : consequence.geneName;
    const QStringList genes = pair.split(QLatin1Char('-'));
    // Gene names may hold hyphens themselves: "HLA-A-HLA-B" splits into four parts, which cannot
    // be paired with certainty, so the text is returned whole.
    if (genes.size() != 2 || genes.first().isEmpty() || genes.last().isEmpty()) {
        return pair;
    }
    // "CHR_START-GENE1" becomes "between the chromosome's start and GENE1".
    const QString before = genes.first() == QLatin1String(kChromosomeStart) ? tr("the chromosome's start") : genes.first();
    const QString after = genes.last() == QLatin1String(kChromosomeEnd) ? tr("the chromosome's end") : genes.last();
    return tr("between %1 and %2").arg(before, after);
}

} // namespace ConsequenceText
} // namespace SingleSnpReportNS
} // namespace Gix
