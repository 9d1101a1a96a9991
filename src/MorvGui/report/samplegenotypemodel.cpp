/*
 * Serves a decoded VCF record to Qt's table views, a row per sample, and tallies the genotypes
 * over them. The constructor walks the record's FORMAT keys once: GT sets a flag, and the other
 * keys become columns after the four fixed ones. From then on data() works a cell out through
 * cellText() at each request and keeps no result. A FORMAT column's place in the table minus
 * FirstFormatColumn is its index in formatColumns, in the cells and in the headers, so both have
 * to change together. countGenotypes() is the one pass over all samples and does not depend on the
 * columns.
 */
#include "MorvGui/report/samplegenotypemodel.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

const QByteArray kGenotypeKey("GT");

} // namespace

qint64 SampleGenotypeModel::GenotypeCounts::allAltAlleles() const {
    qint64 all = 0;
    for (qint64 count : altAlleles) {
        all += count;
    }
    return all;
}

SampleGenotypeModel::SampleGenotypeModel(const VcfRecord& decoded, const VcfHeader& header,
                                         const QByteArray& refAllele, const QByteArray& altAlleles,
                                         QObject* parent)
    : QAbstractTableModel(parent), record(decoded), sampleNames(header.samples()), ref(refAllele),
      alts(altAlleles) {
    // The record's keys are indexes into this list. Reading them with value() gives a default
    // definition for a key past its end, where at() would assert.
    const QList<VcfFieldDef>& fields = header.formatFields();
    for (int key : record.formatKeys()) {
        const VcfFieldDef field = fields.value(key);
        // GT gets no FORMAT column, since the genotype, number and phasing columns show it
        // already. The flag set here is what lets countGenotypes() count.
        if (field.id == kGenotypeKey) {
            genotypes = true;
            continue;
        }
        // A definition without an id is named by its key, so key 7 heads its column as "#7".
        const QString name = field.id.isEmpty() ? QStringLiteral("#%1").arg(key) : QString::fromUtf8(field.id);
        const QString description =
            field.declared ? field.description : tr("%1 is not declared in the file's header").arg(name);
        formatColumns.append(FormatColumn{key, name, description});
    }
}

int SampleGenotypeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : record.sampleCount();
}

int SampleGenotypeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FirstFormatColumn + int(formatColumns.size());
}

QVariant SampleGenotypeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return cellText(index.row(), index.column());
    }
    // The numbers under the bases, for a genotype of long alleles that the
    // column cuts.
    if (role == Qt::ToolTipRole && index.column() == GenotypeColumn) {
        const VcfGenotype genotype = record.genotype(index.row());
        // For REF A and ALT G this reads "A|G (0|1)"; an empty genotype gets no tooltip rather
        // than empty brackets.
        return genotype.isEmpty() ? QVariant() : genotype.bases(ref, alts) + QStringLiteral(" (") +
                                                     genotype.numbers() + QLatin1Char(')');
    }
    return {};
}

QString SampleGenotypeModel::cellText(int sample, int column) const {
    switch (column) {
    case SampleColumn:
        // A sample without a name in the header is numbered from 1: row 2 shows "#3".
        return sampleNames.value(sample, QStringLiteral("#%1").arg(sample + 1));
    case GenotypeColumn:
        return record.genotype(sample).bases(ref, alts);
    case NumbersColumn:
        return record.genotype(sample).numbers();
    case PhasingColumn:
        return phasingText(record.genotype(sample));
    default:
        break;
    }
    // FirstFormatColumn is 4, so column 5 is the FORMAT field at index 1.
    const int format = column - FirstFormatColumn;
    if (format < 0 || format >= formatColumns.size()) {
        return {};
    }
    return record.format(formatColumns.at(format).key, sample).toText();
}

QVariant SampleGenotypeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Negative for the four fixed columns, which is why both uses below check the lower bound as
    // well as the upper.
    const int format = section - FirstFormatColumn;
    if (role == Qt::ToolTipRole && format >= 0 && format < formatColumns.size()) {
        return formatColumns.at(format).description;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case SampleColumn:
        return tr("Sample");
    case GenotypeColumn:
        return tr("Genotype");
    case NumbersColumn:
        return tr("GT");
    case PhasingColumn:
        return tr("Phasing");
    default:
        break;
    }
    return format >= 0 && format < formatColumns.size() ? QVariant(formatColumns.at(format).name) : QVariant();
}

SampleGenotypeModel::GenotypeCounts SampleGenotypeModel::countGenotypes() const {
    GenotypeCounts counts;
    // A counter per ALT: "C,T" has one comma and gets two, while no ALTs or "." get none.
    counts.altAlleles.fill(0, alts.isEmpty() || alts == "." ? 0 : alts.count(',') + 1);
    if (!genotypes) {
        return counts;
    }
    const int samples = record.sampleCount();
    for (int sample = 0; sample < samples; sample++) {
        const VcfGenotype genotype = record.genotype(sample);
        // A genotype without alleles never enters the loop below, so it has to be marked missing
        // here.
        bool anyMissing = genotype.isEmpty();
        bool anyRef = false;
        int firstAlt = 0;
        bool differentAlts = false;
        for (int allele : genotype.alleles) {
            if (allele < 0) {
                anyMissing = true;
                continue;
            }
            // Counted before the genotype is classed, so "./1" adds one called allele although the
            // genotype itself ends up under missing.
            counts.calledAlleles++;
            if (allele == 0) {
                anyRef = true;
                continue;
            }
            // An allele past the ALTs was kept as the file had it; it is
            // called, but of no ALT to count it under.
            if (allele <= counts.altAlleles.size()) {
                counts.altAlleles[allele - 1]++;
            }
            // A firstAlt of 0 means that no ALT has been met yet. In "1/2" the second allele
            // differs from the first, which makes the genotype heterozygous without any reference
            // allele.
            differentAlts = differentAlts || (firstAlt != 0 && firstAlt != allele);
            firstAlt = firstAlt == 0 ? allele : firstAlt;
        }
        // Missing is tested first, so "./1" never reaches the other classes. Of the rest, "0/0" is
        // homRef, "0/1" and "1/2" are het, and "1/1" or a lone "1" is homAlt.
        if (anyMissing) {
            counts.missing++;
        } else if (firstAlt == 0) {
            counts.homRef++;
        } else if (anyRef || differentAlts) {
            counts.het++;
        } else {
            counts.homAlt++;
        }
    }
    return counts;
}

QString SampleGenotypeModel::phasingText(const VcfGenotype& genotype) {
    if (genotype.alleles.size() < 2 || genotype.alleles.count(-1) == genotype.alleles.size()) {
        return {};
    }
    // A list as long as the alleles carries the phase of the first one too
    // (a leading "|"), which says nothing about how the alleles pair.
    const qsizetype separators = genotype.alleles.size() - 1;
    // Two alleles have one separator; with two flags the first is skipped, and with one flag the
    // count starts at it.
    const qsizetype offset = genotype.phased.size() > separators ? 1 : 0;
    qsizetype phased = 0;
    for (qsizetype i = 0; i < separators; i++) {
        // A flag list that is too short reads as unphased, because value() gives false past its
        // end. Three alleles with one of their two separators phased come out as partly phased.
        phased += genotype.phased.value(i + offset) ? 1 : 0;
    }
    if (phased == 0) {
        return tr("unphased");
    }
    return phased == separators ? tr("phased") : tr("partly phased");
}

} // namespace SingleSnpReportNS
} // namespace Gix
