#include "MorvGui/report/singlesnpreportsamplessection.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

#include "MorvGui/report/samplegenotypemodel.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

// Rows measured for the columns' widths: every row of a small record, the
// first screenfuls of a large one, whose names and values look alike.
const int kMeasuredRows = 200;
// Room beside a column's widest text, so that columns of short numbers
// (DP, GQ) do not run into each other.
const int kColumnPadding = 12;

QString frequencyText(qint64 alleles, qint64 called) {
    return QString::number(double(alleles) / double(called), 'g', 4);
}

QString countsText(const SampleGenotypeModel::GenotypeCounts& counts) {
    return SamplesSection::tr("%1 hom-ref, %2 het, %3 hom-alt, %4 missing")
        .arg(groupedNumber(counts.homRef), groupedNumber(counts.het), groupedNumber(counts.homAlt),
             groupedNumber(counts.missing));
}

// "0.25 (5 of 20 called alleles)", and for several ALTs each one's after it.
QString alleleFrequencyText(const SampleGenotypeModel::GenotypeCounts& counts, const QByteArray& alts) {
    if (counts.calledAlleles == 0) {
        return SamplesSection::tr("no allele called");
    }
    if (counts.altAlleles.isEmpty()) {
        return SamplesSection::tr("no ALT allele (%1 called alleles)").arg(groupedNumber(counts.calledAlleles));
    }
    QString text = SamplesSection::tr("%1 (%2 of %3 called alleles)")
                       .arg(frequencyText(counts.allAltAlleles(), counts.calledAlleles),
                            groupedNumber(counts.allAltAlleles()), groupedNumber(counts.calledAlleles));
    if (counts.altAlleles.size() < 2) {
        return text;
    }
    const QList<QByteArray> altList = alts.split(',');
    QStringList perAlt;
    for (int alt = 0; alt < counts.altAlleles.size(); alt++) {
        perAlt.append(shortAllele(QString::fromUtf8(altList.value(alt))) + QLatin1Char(' ') +
                      frequencyText(counts.altAlleles.at(alt), counts.calledAlleles));
    }
    return text + QStringLiteral(": ") + perAlt.join(QStringLiteral(", "));
}

} // namespace

SamplesSection::SamplesSection(QWidget* parent, const VcfRecord& record, const VcfHeader& header,
                               const QByteArray& ref, const QByteArray& alts)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportSamplesSection"));
    model = new SampleGenotypeModel(record, header, ref, alts, this);
    auto* layout = new QVBoxLayout(this);
    if (model->hasGenotypes()) {
        auto* counts = new QGridLayout();
        counts->setColumnStretch(1, 1);
        // Added first: the rows' labels take the section as their parent
        // through it.
        layout->addLayout(counts);
        const SampleGenotypeModel::GenotypeCounts genotypeCounts = model->countGenotypes();
        addValueRow(counts, "genotypeCountsLabel", tr("Genotypes:"), countsText(genotypeCounts));
        addValueRow(counts, "alleleFrequencyLabel", tr("ALT allele frequency:"),
                    alleleFrequencyText(genotypeCounts, alts));
    }

    samplesTable = new QTableView(this);
    samplesTable->setObjectName(QStringLiteral("samplesTable"));
    samplesTable->setModel(model);
    samplesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    samplesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    samplesTable->setAlternatingRowColors(true);
    samplesTable->setWordWrap(false);
    samplesTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    samplesTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    samplesTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Rows of one height, so that the view never measures the rows it does
    // not show.
    QHeaderView* rows = samplesTable->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(samplesTable->fontMetrics().height() + 6);
    QHeaderView* columns = samplesTable->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setResizeContentsPrecision(kMeasuredRows);
    samplesTable->resizeColumnsToContents();
    int width = 2 * samplesTable->frameWidth() + samplesTable->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < model->columnCount(); column++) {
        samplesTable->setColumnWidth(column, samplesTable->columnWidth(column) + kColumnPadding);
        width += samplesTable->columnWidth(column);
    }
    // As wide as its columns, no wider: a narrower report scrolls it
    // sideways instead of cutting the last column.
    samplesTable->setMaximumWidth(width);
    layout->addWidget(samplesTable, 0, Qt::AlignLeft);

    fitHeight();
    connect(samplesTable->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SamplesSection::fitHeight);
}

// The table is as high as its rows, up to kVisibleRows, and leaves the
// scrolling of more to itself: in the report's own scroll area it would
// otherwise grow to every row.
void SamplesSection::fitHeight() {
    const int shownRows = qMin(model->rowCount(), kVisibleRows);
    int height = samplesTable->horizontalHeader()->sizeHint().height() +
                 shownRows * samplesTable->verticalHeader()->defaultSectionSize() + 2 * samplesTable->frameWidth();
    if (samplesTable->horizontalScrollBar()->maximum() > 0) {
        height += samplesTable->horizontalScrollBar()->sizeHint().height();
    }
    samplesTable->setFixedHeight(height);
}

} // namespace SingleSnpReportNS
} // namespace Gix
