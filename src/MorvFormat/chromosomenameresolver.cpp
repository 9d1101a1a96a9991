/*
 * Matches a chromosome name to the genome's by trying a short list of spellings in order, the
 * given one first. The constructor fills a hash from the genome's sequences, which find() probes
 * once per spelling; nameAmong() walks the same spellings over a plain list. find() records
 * nothing: a caller that gets an empty id reports it through noteSkipped(), and both message
 * builders read what that gathered, so they belong after the records.
 */
#include "MorvFormat/chromosomenameresolver.h"

#include <QSet>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatus.h"

namespace Gix {

namespace {

// How many names a message lists before it stops.
constexpr int kNamesShown = 5;

const QLatin1String kPrefix("chr");

bool isMitochondrion(const QString& name) {
    static const QSet<QString> names{QStringLiteral("MT"), QStringLiteral("M"), QStringLiteral("chrM"),
                                     QStringLiteral("chrMT")};
    return names.contains(name);
}

} // namespace

QStringList ChromosomeNameResolver::variantsOf(const QString& name) {
    QStringList variants{name};
    // Tested before the prefix rule, which would turn "chrM" into "M" alone and miss a genome that
    // says "MT". The given name comes up twice in this list, which costs only a repeated lookup.
    if (isMitochondrion(name)) {
        variants += {QStringLiteral("chrM"), QStringLiteral("MT"), QStringLiteral("chrMT"), QStringLiteral("M")};
    } else if (name.startsWith(kPrefix) && name.size() > kPrefix.size()) {
        // A bare "chr" fails the size test, as stripping it would leave an empty name; it becomes
        // "chrchr" instead.
        variants.append(name.mid(kPrefix.size()));
    } else {
        variants.append(kPrefix + name);
    }
    return variants;
}

QString ChromosomeNameResolver::nameAmong(const QString& name, const QStringList& names,
                                          Qt::CaseSensitivity sensitivity) {
    // Spellings are the outer loop, so their order decides, not that of `names`: "1" against
    // {"chr1", "1"} gives "1".
    for (const QString& variant : variantsOf(name)) {
        for (const QString& candidate : names) {
            if (candidate.compare(variant, sensitivity) == 0) {
                return candidate;
            }
        }
    }
    return QString();
}

namespace {

QString listed(const QStringList& names) {
    QString text = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown) {
        text += QStringLiteral(", ...");
    }
    return text;
}

} // namespace

ChromosomeNameResolver::ChromosomeNameResolver(GixDbi* genomeDbi, GixOpStatus& os) {
    const QList<GixDataId> ids = genomeDbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os);
    for (const GixDataId& id : ids) {
        const GixSequence sequence = genomeDbi->getSequenceDbi()->getSequenceObject(id, os);
        // A partly read genome would make its remaining chromosomes look unknown, so a failure or
        // cancel drops everything gathered.
        if (os.isCanceledOrFailed()) {
            byName.clear();
            genomeNames.clear();
            return;
        }
        // The first of a name, as a lookup by name finds it.
        if (!byName.contains(sequence.name)) {
            byName.insert(sequence.name, Chromosome{id, sequence.length});
            genomeNames.append(sequence.name);
        }
    }
}

ChromosomeNameResolver::Chromosome ChromosomeNameResolver::find(const QString& name) const {
    for (const QString& variant : variantsOf(name)) {
        const auto found = byName.constFind(variant);
        if (found != byName.constEnd()) {
            return found.value();
        }
    }
    return Chromosome();
}

void ChromosomeNameResolver::noteSkipped(const QString& name) {
    skipped++;
    // "<=" lets a sixth name in, one more than is shown, which is how listed() knows to add ",
    // ...". Later names only count.
    if (skippedNames.size() <= kNamesShown && !skippedNames.contains(name)) {
        skippedNames.append(name);
    }
}

QString ChromosomeNameResolver::skippedWarning(const QString& fileText, const QString& record,
                                               const QString& records) const {
    const QString verb = skipped == 1 ? tr("names a chromosome the genome lacks and was")
                                      : tr("name chromosomes the genome lacks and were");
    // The strings share one arg() call, so a "%1" within a path or name is not taken for a
    // placeholder.
    return tr("%1 %2 of %3 %4 skipped: %5")
        .arg(skipped)
        .arg(skipped == 1 ? record : records, fileText, verb, listed(skippedNames));
}

QString ChromosomeNameResolver::nothingMatchedError(const QString& fileText) const {
    return tr("No record of %1 names a chromosome of the genome: the file names %2; the genome has %3")
        .arg(fileText, listed(skippedNames), genomeNames.isEmpty() ? tr("none") : listed(genomeNames));
}

} // namespace Gix
