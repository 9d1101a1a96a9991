#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

#include "GixCore/dbi/gixdataid.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/genomeblockreader.h"

namespace Gix {

class GixOpStatus;
class GixSequenceDbi;
class GixVariant;

// Holds the SNP records of one file against the genome they are imported
// into. A record must lie inside its chromosome (positions 1-based); its REF,
// where it has one, should be the genome's bases there. What disagrees is
// counted, so that the import can warn once per file, or refuse a file most
// of whose REFs disagree: such a file is most likely of another assembly, and
// its SNPs would sit at wrong places without a word.
//
// Reads the genome in blocks of kBlockSize bytes on the sequence store's
// chunk grid and keeps the last kCachedBlocks of them: a chromosome's records
// mostly come sorted, so one read serves every record of a megabase, and the
// genome is read once. Reading a block (about a millisecond) whenever a
// record needs one would cost a file in random order a read per record; so a
// block that left the cache is read again once per kRecordsPerReread records
// only, and the records that would need it meanwhile are not compared. A Qt
// object only so that its messages are translated in its own context.
class VariantGenomeCheck : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBlockSize = GenomeBlockReader::kBlockSize;
    static constexpr int kCachedBlocks = 4;
    // A file is taken for another assembly when more than half of its
    // compared records disagree with the genome (2 * disagreeing > compared),
    // once at least kMinComparedForAssembly records were compared: below
    // that, a hand-written file with a wrong REF or two only warns.
    static constexpr qint64 kMinComparedForAssembly = 10;
    // At most one block read again per this many records.
    static constexpr int kRecordsPerReread = 1024;

    // `sequenceDbi` is the genome's, not owned, and must outlive this object.
    // `checksEnd`: the format has an end position column, which must lie
    // inside the chromosome too unless it is 0, no end.
    VariantGenomeCheck(GixSequenceDbi* sequenceDbi, bool checksEnd);

    // Whether the start, the end (when checked) and the last base of a REF
    // of several bases lie in 1..length of `chromosome`. A record outside is
    // counted and must be skipped. `chromosomeName` is as the file writes it.
    bool liesInside(const GixVariant& variant, const ChromosomeNameResolver::Chromosome& chromosome,
                    const QByteArray& chromosomeName, qint64 line);

    // Compares the REF of a record that lies inside its chromosome with the
    // genome's bases, case aside. A REF or genome base other than A, C, G, T
    // (N, another ambiguity code, "." or a symbolic allele) leaves the record
    // not compared. A storage error stays on `os`.
    void compareReference(const GixVariant& variant, const GixDataId& sequenceId, const QByteArray& chromosomeName,
                          GixOpStatus& os);

    qint64 outsideCount() const { return outside; }
    qint64 disagreeingCount() const { return disagreeing; }
    bool looksLikeAnotherAssembly() const;

    // "N SNPs of FILE lie outside their chromosome and were skipped (first:
    // CHROM:POS at line L)".
    QString outsideWarning(const QString& fileText) const;
    // For a file whose every record of a known chromosome lies outside it.
    QString nothingInsideError(const QString& fileText) const;
    // "N of M SNPs of FILE have a REF that disagrees with the genome (first:
    // CHROM:POS REF x, genome y)"; M counts the records compared.
    QString disagreementWarning(const QString& fileText) const;
    QString anotherAssemblyError(const QString& fileText) const;
    // For such a file imported all the same; names the first disagreement.
    QString anotherAssemblyWarning(const QString& fileText) const;

private:
    // Whether the blocks holding [start, start + length) (0-based) are held,
    // were never read, or may be read again now.
    bool mayRead(const GixDataId& sequenceId, qint64 start, qint64 length);

    GenomeBlockReader genome;
    bool checksEnd;
    // The starts of every block read, per sequence.
    QHash<GixDataId, QSet<qint64>> blocksRead;
    int recordsSinceReread = 0;

    qint64 outside = 0;
    QString firstOutside;
    qint64 compared = 0;
    qint64 disagreeing = 0;
    QString firstDisagreement;
};

} // namespace Gix
