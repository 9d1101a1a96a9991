#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

#include "GixCore/dbi/gixdataid.h"
#include "MorvFormat/variantlistwriter.h"

namespace Gix {

class ChromosomeNameResolver;
class ConsequenceAnnotator;
class GixDbi;
class GixOpStatus;

// Gives VCF record lines the ANN field of what their variants do to the
// transcripts of a genome database, leaving the rest of each line as it
// was: the one way both `morv annotate` and the VCF export add it. A line's
// CHROM is found among the genome's chromosomes as a session's import finds
// it ("1" for chr1, "MT" for chrM). Fastest for records sorted by
// chromosome and position. Used from one thread at a time.
class VcfAnnotator {
    Q_DECLARE_TR_FUNCTIONS(VcfAnnotator)
public:
    // The INFO key written.
    static constexpr const char* kAnnKey = "ANN";

    // `genomeDbi` is not owned and must outlive this object. A storage
    // error reading the chromosomes stays on `os`.
    VcfAnnotator(GixDbi* genomeDbi, GixOpStatus& os);
    ~VcfAnnotator();
    VcfAnnotator(const VcfAnnotator&) = delete;
    VcfAnnotator& operator=(const VcfAnnotator&) = delete;

    // The header's "##INFO=<ID=ANN,...>" line.
    static QByteArray headerLine();
    // Whether a header line declares ANN: such a line gives way to
    // headerLine().
    static bool declaresAnn(const QByteArray& line);

    // Sets ANN on `line`, a record without its line break, from its CHROM,
    // POS, REF and ALT, in place of an ANN it had; a record whose alleles
    // are no sequences (symbolic, '*', '.') keeps no ANN. A record on a
    // chromosome the genome lacks is left without ANN and counted. An error
    // on `os`, without the line's place, for a line without those columns
    // or a POS that is no number, or a storage error; false then.
    [[nodiscard]] bool annotate(QByteArray& line, GixOpStatus& os);
    // annotate() for each record a VariantListWriter writes, with `os` (which
    // must outlive the writer) taking the first error; once it holds one,
    // records go out as they are, for the writer's owner to stop.
    VariantListWriter::RecordAmendment recordAmendment(GixOpStatus& os);

    // The records left without ANN for their chromosomes, and the names of
    // the first few of those chromosomes in the order met, ", ..." last when
    // there are more.
    qint64 unknownChromosomeRecords() const { return unknownRecords; }
    QString unknownChromosomes() const;

private:
    // The sequence `name` stands for; empty when the genome lacks it.
    GixDataId sequenceOf(QByteArrayView name);

    std::unique_ptr<ChromosomeNameResolver> resolver;
    std::unique_ptr<ConsequenceAnnotator> annotator;
    // The last name looked up, as records come a chromosome at a time.
    QByteArray lastName;
    GixDataId lastSequence;
    bool hasLastName = false;
    qint64 unknownRecords = 0;
    QStringList unknownNames;
    bool moreUnknownNames = false;
};

} // namespace Gix
