#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStringList>

#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"

namespace Gix {
namespace SingleSnpReportNS {

// The samples of one record, a row each: the sample's name, its genotype as
// bases ("A|G") and as numbers ("0|1"), its phasing, and a column per FORMAT
// field of the record besides GT. Cells are computed from the decoded record
// when a view asks for them, so a record of thousands of samples costs only
// the rows on screen.
class SampleGenotypeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SampleColumn, GenotypeColumn, NumbersColumn, PhasingColumn, FirstFormatColumn };

    // How the samples' genotypes fall, over every sample. A genotype with
    // any allele missing ("./1", ".") counts as missing; its called alleles
    // still count towards the allele frequency, as AN counts them.
    struct GenotypeCounts {
        int homRef = 0;
        int het = 0;
        int homAlt = 0;
        int missing = 0;
        qint64 calledAlleles = 0;
        // By ALT, the first at 0.
        QList<qint64> altAlleles;

        qint64 allAltAlleles() const;
    };

    // `record` read with its samples, `header` its file's; `ref` and `alts`
    // are the variant's alleles, the ALTs comma-separated.
    SampleGenotypeModel(const VcfRecord& record, const VcfHeader& header, const QByteArray& ref,
                        const QByteArray& alts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whether the record's FORMAT has GT; without it there is nothing to
    // count.
    bool hasGenotypes() const { return genotypes; }
    // Reads every sample's genotype: once per report, not per paint.
    GenotypeCounts countGenotypes() const;

    // "phased", "unphased", "partly phased"; empty for a genotype of one
    // allele or none, or with every allele missing, whose phase says
    // nothing.
    static QString phasingText(const VcfGenotype& genotype);

private:
    QString cellText(int sample, int column) const;

    struct FormatColumn {
        int key = -1;
        QString name;
        QString description;
    };

    VcfRecord record;
    QStringList sampleNames;
    QByteArray ref;
    QByteArray alts;
    bool genotypes = false;
    QList<FormatColumn> formatColumns;
};

} // namespace SingleSnpReportNS
} // namespace Gix
