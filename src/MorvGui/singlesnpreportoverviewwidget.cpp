/*
 * Paints genes as rows on a common scale, with a variant's position marked across them. The
 * setters store their argument and schedule a repaint; paintEvent works out everything else anew
 * from the stored data and the widget's current size. It unites the genes' regions and hands the
 * result to one PositionMapper, which places spans, exons and marker alike and so keeps them
 * aligned. The size hint and the painting share rowsHeight, namesWidth and the constants, so a
 * change of layout has to suit both.
 */
#include "MorvGui/singlesnpreportoverviewwidget.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <algorithm>

namespace Gix {
namespace SingleSnpReportNS {

namespace {

const qreal kMarginX = 20;
const qreal kMarginY = 20;
const qreal kRowPitch = 30;
const qreal kRowHeight = 20;
const qreal kNamesGap = 20;
const qreal kSwatchWidth = 20;
const qreal kSwatchHeight = 10;
// Below the structure area: the marker's id and the legend.
const qreal kMarkerTop = 10;
const qreal kMarkerBelowRows = 30;
const qreal kLegendBelowRows = 40;
const qreal kMarkerIdOffset = 4;
const qreal kLegendItemSpacing = 40;
// The size hint's least structure area, and its room below the rows for
// the marker's id and the legend.
const qreal kMinimumStructureWidth = 50;
const qreal kHintBelowRows = 20;
const qreal kHintLegendHeight = 40;

const QColor kFrameColor(QStringLiteral("#EEEEEE"));
const QColor kTextColor(QStringLiteral("#3E5068"));
const QColor kExonColor(QStringLiteral("#378A75"));
const QColor kIntronColor(231, 243, 231, 255);
const QColor kMarkerColor(128, 0, 0, 204);

// Negative without genes, which the size hint relies on.
qreal rowsHeight(qsizetype rows) {
    // The last row counts with its height alone: three rows take 30 * 2 + 20 = 80, and no rows
    // give 30 * -1 + 20 = -10.
    return kRowPitch * qreal(rows - 1) + kRowHeight;
}

QFont boldFont() {
    QFont font;
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    return font;
}

// Maps sequence positions onto the structure area, overall.start at its left
// edge and overall's end at its right edge. An empty overall region maps
// everything to the left edge rather than dividing by its length.
class PositionMapper {
public:
    PositionMapper(const GixRegion& overallRegion, qreal areaLeft, qreal areaWidth)
        : overall(overallRegion), left(areaLeft), width(areaWidth) {
    }

    qreal x(qint64 position) const {
        if (overall.length <= 0) {
            return left;
        }
        // The offset becomes a qreal before the division, which would otherwise drop the fraction.
        // With start 1000, length 500, left 100 and width 200, position 1250 gives 100 + 250 * 200
        // / 500 = 200. A position outside the region is not clamped and lands outside the area.
        return left + qreal(position - overall.start) * width / qreal(overall.length);
    }

    QRectF rowRect(const GixRegion& region, qreal y) const {
        const qreal start = x(region.start);
        return QRectF(start, y, x(region.start + region.length) - start, kRowHeight);
    }

private:
    GixRegion overall;
    qreal left;
    qreal width;
};

// A swatch with its label; moves `area` right past the item.
void drawLegendItem(QPainter& painter, QRectF& area, const QColor& color, const QString& label) {
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawRect(QRectF(area.x(), area.y() + (kRowHeight - kSwatchHeight) / 2, kSwatchWidth, kSwatchHeight));
    painter.setPen(kTextColor);
    const QString text = QStringLiteral(" - ") + label;
    painter.drawText(QRectF(area.x() + kSwatchWidth, area.y(), area.width() - kSwatchWidth, kRowHeight),
                     Qt::AlignVCenter, text);
    // The swatch's width is not part of the advance: a text 60 wide moves the area by 100, while
    // the item takes 20 + 60 = 80, which leaves a gap of 20.
    const qreal advance = painter.fontMetrics().boundingRect(text).width() + kLegendItemSpacing;
    area = QRectF(area.x() + advance, area.y(), area.width() - advance, area.height());
}

} // namespace

OverviewWidget::OverviewWidget(QWidget* parent) : QWidget(parent) {
}

void OverviewWidget::setGenes(const QList<GeneInfo>& newGenes) {
    genes = newGenes;
    // The size hint depends on the names and the number of rows, so the layout has to ask for it
    // again. The variant does not enter the hint, so setVariant only repaints.
    updateGeometry();
    update();
}

void OverviewWidget::setVariant(const GixVariant& newVariant) {
    variant = newVariant;
    update();
}

qreal OverviewWidget::namesWidth() const {
    // Has to be the font paintEvent draws the names in, or a name could run into the structure
    // area.
    const QFontMetricsF metrics(boldFont());
    qreal widest = 0;
    for (const GeneInfo& gene : genes) {
        widest = std::max(widest, metrics.horizontalAdvance(gene.name));
    }
    return widest;
}

QSize OverviewWidget::minimumSizeHint() const {
    const qreal width = 2 * kMarginX + namesWidth() + kNamesGap + kMinimumStructureWidth;
    const qreal height = rowsHeight(genes.size()) + 2 * kMarginY + kHintBelowRows + kHintLegendHeight;
    return QSize(int(width), int(height));
}

void OverviewWidget::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    const QFont bold = boldFont();
    painter.setFont(bold);
    painter.setPen(kFrameColor);
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    if (genes.isEmpty()) {
        return;
    }

    GixRegion overall = genes.first().region;
    for (const GeneInfo& gene : genes) {
        overall = GixRegion::united(overall, gene.region);
    }
    const qreal areaWidth = width() - 2 * kMarginX;
    const qreal structureHeight = rowsHeight(genes.size());
    const qreal nameWidth = namesWidth();
    const qreal structureLeft = kMarginX + nameWidth + kNamesGap;
    // Mirrors the size hint: with names 60 wide the hint is 40 + 60 + 20 + 50 = 170, and at that
    // width 170 - 40 - 60 - 20 leaves the least structure width of 50.
    const qreal structureWidth = areaWidth - nameWidth - kNamesGap;
    const PositionMapper mapper(overall, structureLeft, structureWidth);

    for (int row = 0; row < genes.size(); row++) {
        const GeneInfo& gene = genes.at(row);
        const qreal y = kMarginY + kRowPitch * row;
        painter.setFont(bold);
        painter.setPen(kTextColor);
        painter.drawText(QRectF(kMarginX, y, areaWidth, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, gene.name);
        // The span goes first and the exons over it, so this colour stays visible just where no
        // exon covers the gene.
        painter.fillRect(mapper.rowRect(gene.region, y), kIntronColor);
        for (const GixRegion& exon : gene.exons) {
            painter.fillRect(mapper.rowRect(exon, y), kExonColor);
        }
    }

    const qreal markerX = mapper.x(variant.startPos);
    // With three genes the line ends at 80 + 20 + 30 = 130, and the legend starts 10 below that,
    // at 140.
    const qreal markerBottom = structureHeight + kMarginY + kMarkerBelowRows;
    painter.setPen(kMarkerColor);
    painter.drawLine(QLineF(markerX, kMarkerTop, markerX, markerBottom));
    painter.drawText(QPointF(markerX + kMarkerIdOffset, markerBottom), variant.publicId);

    const qreal legendTop = structureHeight + kMarginY + kLegendBelowRows;
    painter.setPen(kTextColor);
    painter.drawText(QRectF(kMarginX, legendTop, areaWidth, kRowHeight), Qt::AlignVCenter, tr("Legend:"));
    QRectF legendArea(structureLeft, legendTop, areaWidth, kRowHeight);
    drawLegendItem(painter, legendArea, kExonColor, tr("exon area"));
    drawLegendItem(painter, legendArea, kIntronColor, tr("intron area"));
}

} // namespace SingleSnpReportNS
} // namespace Gix
