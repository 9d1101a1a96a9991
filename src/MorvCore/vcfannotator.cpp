/*
 * Rewrites VCF record lines in place so that their INFO column carries an ANN value. annotate()
 * cuts out the first five columns, finds the sequence for CHROM, asks the ConsequenceAnnotator for
 * the consequences and stores them through VcfInfoField. recordAmendment() wraps the same call for
 * a VariantListWriter. The last chromosome looked up and the tally of unknown ones live in the
 * object, so they carry over from line to line.
 */
#include "MorvCore/vcfannotator.h"

#include <QByteArrayView>
#include <QList>

#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/consequence/annformat.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/vcf/vcfinfofield.h"

namespace Gix {

namespace {

// CHROM POS ID REF ALT: what a record needs to be annotated.
constexpr int kNeededColumns = 5;
// Unknown chromosomes named in a warning: a file of contigs the genome
// lacks may have thousands.
constexpr qsizetype kUnknownNamesKept = 5;

} // namespace

VcfAnnotator::VcfAnnotator(GixDbi* genomeDbi, GixOpStatus& os)
    : resolver(std::make_unique<ChromosomeNameResolver>(genomeDbi, os)),
      annotator(std::make_unique<ConsequenceAnnotator>(genomeDbi)) {
}

VcfAnnotator::~VcfAnnotator() = default;

QByteArray VcfAnnotator::headerLine() {
    return AnnFormat::headerLine();
}

bool VcfAnnotator::declaresAnn(const QByteArray& line) {
    return VcfInfoField::declaredId(line) == QByteArrayView(kAnnKey);
}

bool VcfAnnotator::annotate(QByteArray& line, GixOpStatus& os) {
    QByteArrayView columns[kNeededColumns];
    qsizetype start = 0;
    for (int column = 0; column < kNeededColumns; column++) {
        // The last column found ends at the line's end, which puts `start` one past it. For
        // "1\t5", of size 3, the second column sets `start` to 4 and the third turn reports the
        // error. A line ending in a tab gives an empty column instead.
        if (start > line.size()) {
            os.setError(tr("Expected CHROM, POS, ID, REF and ALT separated by tabs"));
            return false;
        }
        qsizetype end = line.indexOf('\t', start);
        if (end < 0) {
            end = line.size();
        }
        columns[column] = QByteArrayView(line).sliced(start, end - start);
        start = end + 1;
    }
    bool positionOk = false;
    const qint64 position = columns[1].toLongLong(&positionOk);
    if (!positionOk) {
        os.setError(tr("POS is no number: %1").arg(QString::fromUtf8(columns[1])));
        return false;
    }
    const GixDataId sequence = sequenceOf(columns[0]);
    if (sequence.isEmpty()) {
        unknownRecords++;
        // An empty value removes an ANN the record brought along, which would otherwise pass for a
        // fresh one.
        VcfInfoField::set(line, kAnnKey, QByteArrayView());
        return true;
    }
    QList<QByteArray> alts;
    // An ALT of "." gives an empty list rather than an allele named ".".
    if (columns[4] != QByteArrayView(".")) {
        for (const QByteArray& alt : columns[4].toByteArray().split(',')) {
            alts.append(alt);
        }
    }
    const VariantConsequences consequences =
        annotator->annotate(sequence, position, columns[3].toByteArray(), alts, os);
    if (os.hasError()) {
        return false;
    }
    VcfInfoField::set(line, kAnnKey, AnnFormat::value(consequences));
    return true;
}

VariantListWriter::RecordAmendment VcfAnnotator::recordAmendment(GixOpStatus& os) {
    // The function captures this annotator and the status by address, so both must outlive it.
    return [this, &os](QByteArray& line) {
        if (!os.hasError()) {
            (void)annotate(line, os);
        }
    };
}

GixDataId VcfAnnotator::sequenceOf(QByteArrayView name) {
    // The flag tells "nothing looked up yet" from a cached empty name. Misses are cached too, as
    // an empty id.
    if (hasLastName && name == lastName) {
        return lastSequence;
    }
    const QString text = QString::fromUtf8(name);
    lastName = name.toByteArray();
    lastSequence = resolver->find(text).id;
    hasLastName = true;
    if (lastSequence.isEmpty() && !unknownNames.contains(text)) {
        if (unknownNames.size() < kUnknownNamesKept) {
            unknownNames.append(text);
        } else {
            moreUnknownNames = true;
        }
    }
    return lastSequence;
}

QString VcfAnnotator::unknownChromosomes() const {
    QString names = unknownNames.join(QStringLiteral(", "));
    if (moreUnknownNames) {
        names += QStringLiteral(", ...");
    }
    return names;
}

} // namespace Gix
