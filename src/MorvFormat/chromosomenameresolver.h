#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "GixCore/dbi/gixdataid.h"

namespace Gix {

class GixDbi;
class GixOpStatus;

// Finds the genome database's chromosome for a name as an input file writes
// it. Files and genomes disagree on the "chr" prefix ("1" and "chr1", "X"
// and "chrX") and on the mitochondrion ("MT", "M", "chrM", "chrMT"); a name
// the genome has as it stands always wins over such a variant. Records whose
// name matches nothing are counted, so that the import can say what it
// skipped, or fail when it skipped everything.
//
// Reads the genome's chromosome names and lengths once, at construction:
// the genome does not change during an import. A Qt object only so that its
// messages are translated in its own context.
class ChromosomeNameResolver : public QObject {
    Q_OBJECT
public:
    struct Chromosome {
        GixDataId id;
        qint64 length = 0;
        bool isFound() const { return !id.isEmpty(); }
    };

    // `genomeDbi` is not owned and must outlive this object. A storage error
    // stays on `os`, and the resolver then finds nothing.
    ChromosomeNameResolver(GixDbi* genomeDbi, GixOpStatus& os);

    // Not found (an empty id) when no variant of `name` is a chromosome of
    // the genome.
    Chromosome find(const QString& name) const;

    // `name` first, then the names a file may write for the same chromosome.
    static QStringList variantsOf(const QString& name);
    // The one of `names` that `name` stands for, as find() matches a name
    // against the genome's; empty when none. For names a user types, which
    // `sensitivity` may match regardless of case.
    static QString nameAmong(const QString& name, const QStringList& names, Qt::CaseSensitivity sensitivity);

    // Counts one record skipped for naming `name`.
    void noteSkipped(const QString& name);
    qint64 skippedCount() const { return skipped; }

    // "N <records> of FILE name chromosomes the genome lacks and were
    // skipped: a, b, c"; `record` and `records` name one and several of what
    // was skipped ("SNP", "SNPs").
    QString skippedWarning(const QString& fileText, const QString& record, const QString& records) const;
    // For a file none of whose records matched: names the file, the first
    // chromosome names it has and the first the genome has.
    QString nothingMatchedError(const QString& fileText) const;

private:
    QHash<QString, Chromosome> byName;
    // In the genome's order.
    QStringList genomeNames;
    // In the order first met.
    QStringList skippedNames;
    qint64 skipped = 0;
};

} // namespace Gix
