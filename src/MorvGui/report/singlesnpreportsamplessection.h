#pragma once

#include <QByteArray>
#include <QWidget>

class QTableView;

namespace Gix {

class VcfHeader;
class VcfRecord;

namespace SingleSnpReportNS {

class SampleGenotypeModel;

// Every sample's genotype of the record: above the table how many are
// homozygous for the reference, heterozygous, homozygous for an ALT and
// missing, and the ALT alleles' frequency among the called alleles. The
// table shows a screenful of rows and scrolls through the rest.
class SamplesSection : public QWidget {
    Q_OBJECT
public:
    // `record` read with its samples; `ref` and `alts` are the variant's
    // alleles, the ALTs comma-separated.
    SamplesSection(QWidget* parent, const VcfRecord& record, const VcfHeader& header, const QByteArray& ref,
                   const QByteArray& alts);

    QTableView* table() const { return samplesTable; }

    // The rows the table shows before it scrolls.
    static constexpr int kVisibleRows = 15;

private:
    void fitHeight();

    SampleGenotypeModel* model;
    QTableView* samplesTable;
};

} // namespace SingleSnpReportNS
} // namespace Gix
