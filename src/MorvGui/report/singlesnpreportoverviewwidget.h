#pragma once

#include <QList>
#include <QVector>
#include <QWidget>

#include "GixCore/dbi/gixvariant.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvGui/report/singlesnpreportsequencecontext.h"

class QKeyEvent;
class QPaintEvent;
class QPainter;
class QRect;
class QRectF;
class QResizeEvent;
class QWheelEvent;

namespace Gix {
namespace SingleSnpReportNS {

// The transcripts at the SNP drawn one row each under a coordinate axis:
// exons as boxes (thinner where untranslated) over the transcript's span,
// chevrons pointing the way the strand reads, the SNP as a vertical marker
// across all rows and its exon highlighted, and a legend. Only a frame when
// there is no transcript.
//
// The view starts on the region the transcripts span together. Ctrl + wheel,
// or + and - while the widget has the focus, zoom around the SNP: the SNP
// keeps its place on screen, and the view stays between that whole region
// and kMinimumSpan bases.
//
// Given the sequence around the SNP, a band under the axis shows the
// reference bases once the view is kSequenceSpan bases or fewer, and the
// coding parts of the rows show their codons there, each with its amino
// acid, the SNP's codon marked; zoomed out, the band stays empty.
class OverviewWidget : public QWidget {
    Q_OBJECT
public:
    // The fewest bases a zoomed view shows, unless the whole region is
    // shorter.
    static constexpr qint64 kMinimumSpan = 20;
    // The most bases a view shows its sequence at.
    static constexpr qint64 kSequenceSpan = 150;
    static constexpr qreal kBaseBandHeight = 16;

    explicit OverviewWidget(QWidget* parent);

    // Resets the view to the whole region.
    void setGenes(const QList<GeneInfo>& genes);
    // In row order.
    const QList<GeneInfo>& getGenes() const { return genes; }
    void setVariant(const GixVariant& variant);
    // The bases and codons around the SNP, for the genes in their order;
    // an empty context leaves out the band.
    void setSequence(const SequenceContext& sequence);

    // Room for the names, the margins and the least structure area; in
    // height the axis, every row at its fixed pitch, the marker's id and a
    // legend line, so that the widget grows with its rows.
    QSize minimumSizeHint() const override;
    // The minimum, with the legend's further lines at the current width.
    QSize sizeHint() const override;

    void zoomIn();
    void zoomOut();
    // The bases in view, rounded out to whole bases.
    GixRegion visibleRegion() const;
    // The x of a sequence coordinate at the current size and view: base p
    // covers [xOf(p), xOf(p + 1)).
    qreal xOf(qreal position) const;
    // The x of the marker: the middle of the SNP's base.
    qreal markerX() const;
    // The y of row `row`'s top; a row is kRowHeight high.
    qreal rowTop(int row) const;
    // The positions the axis labels at the current width and view.
    QList<qint64> axisTicks() const;
    // Whether the band and the codons show: a sequence is set and the view
    // is kSequenceSpan bases or fewer.
    bool showsSequence() const;
    // The codons of row `row` painted in the current view, 5' to 3'; none
    // while the sequence does not show.
    QVector<SequenceContext::Codon> shownCodons(int row) const;
    // The y of the band of bases; it is kBaseBandHeight high.
    qreal baseBandTop() const;
    // What the tooltip at `pos` says: the SNP for the marker, the transcript
    // for its name, the exon or intron under the pointer; empty elsewhere.
    QString toolTipAt(const QPoint& pos) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The widest name in the bold font, at most the names' column; 0 without
    // genes. Measured once per gene list: every x of the painting needs it.
    qreal namesWidth() const;
    qreal measureNamesWidth() const;
    qreal structureLeft() const;
    qreal structureWidth() const;
    qreal rowsTop() const;
    qreal rowsBottom() const;
    // Where the SNP sits in the whole region, 0 at its start and 1 at its
    // end: the fixed point of every zoom.
    qreal anchorShare() const;
    qreal viewStart() const;
    void setViewLength(qreal length);
    // The pixel columns `region` covers: at least `leastWidth`, widened
    // about its middle.
    QRect exonColumns(const GixRegion& region, qreal top, qreal height, int leastWidth = 1) const;
    // The index into genes[row].exons under x, or -1; a pixel's slack on
    // either side, so that an exon one pixel wide can be pointed at.
    qsizetype exonAt(int row, qreal x) const;
    QString geneToolTip(const GeneInfo& gene) const;
    QString featureToolTip(int row, qreal x) const;
    QString markerToolTip() const;
    // The base under x; meaningful inside the structure area.
    qint64 positionAt(qreal x) const;
    // The codon of row `row` that holds the SNP's base in the view, or null.
    const SequenceContext::Codon* snpCodon(int row) const;

    void paintAxis(QPainter& painter) const;
    void paintRow(QPainter& painter, int row) const;
    void paintStrandChevrons(QPainter& painter, const GeneInfo& gene, qreal y) const;
    void paintExon(QPainter& painter, const GeneInfo& gene, const GixRegion& exon, qreal y, bool hasSnp) const;
    void paintBases(QPainter& painter) const;
    void paintCodons(QPainter& painter, int row, qreal y) const;
    void paintAminoAcids(QPainter& painter, int row) const;
    void paintMarker(QPainter& painter) const;
    void paintLegend(QPainter& painter) const;
    // The rectangles of the legend's items at `widgetWidth`.
    QVector<QRectF> legendLayout(int widgetWidth) const;
    int legendLines(int widgetWidth) const;

    QList<GeneInfo> genes;
    GixVariant variant;
    GixRegion overall;
    // Per gene: the index into its exons of the exon holding the SNP, or -1.
    QVector<qsizetype> snpExons;
    SequenceContext sequence;
    qreal viewLength = 0;
    qreal namesColumnWidth = 0;
};

} // namespace SingleSnpReportNS
} // namespace Gix
