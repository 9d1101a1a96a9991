/*
 * Draws the transcripts around a SNP, a row each, on one horizontal scale that zooms about the
 * SNP, and answers the tooltips over the drawing. The zoom is held in viewLength alone:
 * viewStart() derives the left edge from it, and xOf() and positionAt() convert between bases and
 * pixels for painting and pointing alike. setGenes() resets the zoom and drops the sequence, so
 * setSequence() has to follow it. The snpExons list runs parallel to the genes and is rebuilt by
 * setVariant(). Vertical places add up from the constants: axis, base band, rows, marker id,
 * legend.
 */
#include "MorvGui/report/singlesnpreportoverviewwidget.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "MorvCore/consequence/geneticcode.h"
#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

const qreal kMarginX = 20;
const qreal kMarginTop = 8;
// From the top of one row to the top of the next; with rows 20 high, 10 pixels stay free between
// them.
const qreal kRowPitch = 30;
const qreal kRowHeight = 20;
const qreal kNamesGap = 20;
// Longer names are elided; the tooltip of the name has it whole.
const qreal kMaxNamesWidth = 160;
// The axis: labels, then ticks down to the axis line, then a gap to the rows.
const qreal kAxisLabelHeight = 14;
const qreal kTickLength = 5;
const qreal kAxisLabelSpacing = 6;
const qreal kAxisToRows = 10;
// 8 + 14 + 5 + 1 puts the axis line at y = 28, and the places of everything below it are counted
// from here.
const qreal kAxisLine = kMarginTop + kAxisLabelHeight + kTickLength + 1;
// With a sequence, the band of bases sits between the axis and the rows.
const qreal kAxisToBaseBand = 4;
const qreal kBaseBandToRows = 6;
// Bases too narrow for their letters are bars of their colour.
const qreal kBaseBarHeight = 8;
// Room a letter needs beside its own width to stay apart from the next.
const qreal kLetterSlack = 1;
// The SNP's base and codon stay visible however narrow a base is.
const int kSnpBaseLeastWidth = 3;
// Least room between two axis labels, in pixels.
const qreal kTickLabelGap = 24;
// Untranslated parts of a coding transcript's exons are drawn this high,
// centred in the row.
const qreal kUtrHeight = 10;
// The exon holding the SNP shows on either side of the marker however
// narrow it is.
const int kSnpExonLeastWidth = 7;
const qreal kChevronSpacing = 16;
const qreal kChevronHalfHeight = 3;
const qreal kChevronWidth = 3;
// Below the rows: the marker's id, then the legend.
const qreal kMarkerBelowRows = 22;
const qreal kMarkerIdOffset = 4;
// How near the marker the pointer must be for its tooltip.
const qreal kMarkerSlack = 3;
const qreal kLegendBelowRows = 30;
const qreal kLegendBottomMargin = 10;
const qreal kSwatchWidth = 20;
const qreal kSwatchHeight = 10;
const qreal kLegendItemSpacing = 40;
// The size hint's least structure area; the size without genes.
const qreal kMinimumStructureWidth = 50;
const QSize kEmptySize(110, 90);
const qreal kZoomFactor = 2;
// The angle delta that Qt reports for one notch of a common mouse wheel.
const int kWheelStep = 120;

const QColor kFrameColor(QStringLiteral("#EEEEEE"));
const QColor kFocusFrameColor(QStringLiteral("#9BB3D1"));
const QColor kTextColor(QStringLiteral("#3E5068"));
const QColor kExonColor(QStringLiteral("#378A75"));
const QColor kIntronColor(231, 243, 231, 255);
const QColor kChevronColor(QStringLiteral("#7FA98A"));
const QColor kSnpExonColor(QStringLiteral("#E8892B"));
const QColor kSnpExonOutline(QStringLiteral("#8A3B00"));
// An alpha of 204 out of 255 leaves the marker a little transparent, so that what it crosses still
// shows through.
const QColor kMarkerColor(128, 0, 0, 204);
// Every other codon is darker, so that neighbours part.
const QColor kCodonShade(QStringLiteral("#2A6B5B"));
const QColor kAminoAcidColor(Qt::white);
const QColor kSnpAminoAcidColor(QStringLiteral("#2B1400"));

// Letters other than the four bases, N among them, are grey.
QColor baseColor(char base) {
    switch (base) {
    case 'A':
        return QColor(QStringLiteral("#2E8B3A"));
    case 'C':
        return QColor(QStringLiteral("#2B62B0"));
    case 'G':
        return QColor(QStringLiteral("#B86E00"));
    case 'T':
        return QColor(QStringLiteral("#C0392B"));
    default:
        return QColor(QStringLiteral("#8A8A8A"));
    }
}

// The codon's bases as stretches of adjacent positions along the sequence:
// one, or two where an intron splits it.
QVector<GixRegion> codonRuns(const SequenceContext::Codon& codon) {
    // Sorted first, because the loop compares a position only with the end of the last run.
    // Positions 12, 10, 11 become one run of three, and 10, 11, 50 become a run of two and a run
    // of one.
    std::array<qint64, 3> sorted = codon.positions;
    std::sort(sorted.begin(), sorted.end());
    QVector<GixRegion> runs{GixRegion(sorted.front(), 1)};
    for (size_t i = 1; i < sorted.size(); i++) {
        if (sorted[i] == runs.last().endPos()) {
            runs.last().length++;
        } else {
            runs.append(GixRegion(sorted[i], 1));
        }
    }
    return runs;
}

// The last row has no gap after it, so three rows take 30 * 2 + 20 = 80 pixels.
qreal rowsHeight(qsizetype rows) {
    return kRowPitch * qreal(rows - 1) + kRowHeight;
}

QFont boldFont() {
    QFont font;
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    return font;
}

// The widest of `texts` in `font`: a label shows for every item of a kind
// or for none, never for the narrow letters alone.
qreal widestText(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

QStringList aminoAcidLabels(bool threeLetter) {
    QStringList labels;
    // The twenty amino acids, the stop sign and X. Measuring over the whole alphabet makes the
    // choice of label independent of the codons that happen to be in view.
    for (const char letter : QByteArrayLiteral("ACDEFGHIKLMNPQRSTVWY*X")) {
        labels.append(threeLetter ? GeneticCode::threeLetter(letter) : QString(QLatin1Char(letter)));
    }
    return labels;
}

// The least of 1, 2, 5 x 10^k that is at least `least` (and at least 1).
qint64 niceStep(qreal least) {
    qint64 power = 1;
    while (true) {
        // Tries 1, 2, 5, 10, 20, 50 and so on in rising order, so the first hit is the least: 130
        // gives 200. Values below 1 give 1.
        for (qint64 factor : {1, 2, 5}) {
            if (qreal(factor * power) >= least) {
                return factor * power;
            }
        }
        power *= 10;
    }
}

QString strandText(const GeneInfo& gene) {
    return gene.strand == GixStrand::Complementary ? OverviewWidget::tr("reverse strand")
                                                   : OverviewWidget::tr("forward strand");
}

// One entry of the legend. The swatch height is part of it because the UTR entry has the colour of
// the exon entry and differs from it by being half as high.
struct LegendItem {
    QColor color;
    qreal swatchHeight;
    QString label;
};

QString legendText(const LegendItem& item) {
    return QStringLiteral(" - ") + item.label;
}

void drawLegendItem(QPainter& painter, const QRectF& area, const LegendItem& item) {
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(item.color, Qt::SolidPattern));
    // Centres the swatch in the line: one 5 pixels high starts 7.5 pixels below the top.
    painter.drawRect(QRectF(area.x(), area.y() + (kRowHeight - item.swatchHeight) / 2, kSwatchWidth, item.swatchHeight));
    painter.setPen(kTextColor);
    painter.drawText(QRectF(area.x() + kSwatchWidth, area.y(), area.width() - kSwatchWidth, kRowHeight),
                     Qt::AlignVCenter, legendText(item));
}

// The items the painting uses: the SNP's exon where it lies in one, the
// UTR where a transcript has a coding region.
QList<LegendItem> legendItems(const QList<GeneInfo>& genes, const QVector<qsizetype>& snpExons) {
    // legendLayout() and paintLegend() both call this and match their results by index, so the
    // list must depend on nothing but its arguments.
    QList<LegendItem> items{{kExonColor, kSwatchHeight, OverviewWidget::tr("exon area")}};
    // An index below zero stands for a transcript in which the SNP lies in no exon.
    if (std::any_of(snpExons.begin(), snpExons.end(), [](qsizetype index) { return index >= 0; })) {
        items.append({kSnpExonColor, kSwatchHeight, OverviewWidget::tr("exon with the SNP")});
    }
    if (std::any_of(genes.begin(), genes.end(), [](const GeneInfo& gene) { return gene.hasCodingRegion(); })) {
        items.append({kExonColor, kSwatchHeight / 2, OverviewWidget::tr("untranslated (UTR)")});
    }
    items.append({kIntronColor, kSwatchHeight, OverviewWidget::tr("intron area")});
    return items;
}

} // namespace

OverviewWidget::OverviewWidget(QWidget* parent) : QWidget(parent) {
    // Accepts focus by click and by Tab; without focus the zoom keys would not reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
}

void OverviewWidget::setGenes(const QList<GeneInfo>& newGenes) {
    genes = newGenes;
    // Reads the list just stored, so it has to come after the assignment. The width is kept
    // because every conversion between bases and pixels needs it.
    namesColumnWidth = measureNamesWidth();
    // Starts from the first gene's region, so that no empty region takes part in the union.
    overall = genes.isEmpty() ? GixRegion() : genes.first().region;
    for (const GeneInfo& gene : std::as_const(genes)) {
        overall = GixRegion::united(overall, gene.region);
    }
    // New genes are shown whole, whatever the zoom was before.
    viewLength = qreal(overall.length);
    // The codons are looked up by row, so a sequence made for the previous genes would no longer
    // match.
    sequence = SequenceContext();
    // The variant stays the same, but its exon in each of the new genes has to be found again.
    // This also schedules the repaint.
    setVariant(variant);
    updateGeometry();
}

void OverviewWidget::setSequence(const SequenceContext& newSequence) {
    sequence = newSequence;
    // The base band moves the rows down as soon as there is a sequence, shown or not, so the size
    // hints change with it.
    updateGeometry();
    update();
}

bool OverviewWidget::showsSequence() const {
    // The visible region is rounded outwards to whole bases, so bases cut by the edges count
    // towards the limit.
    return !sequence.isEmpty() && !genes.isEmpty() && visibleRegion().length <= kSequenceSpan;
}

QVector<SequenceContext::Codon> OverviewWidget::shownCodons(int row) const {
    QVector<SequenceContext::Codon> shown;
    if (!showsSequence()) {
        return shown;
    }
    const GixRegion view = visibleRegion();
    for (const SequenceContext::Codon& codon : sequence.codons(row)) {
        // One base in view is enough, so codons cut by the edge of the view are kept, as are split
        // codons with a part outside it.
        if (std::any_of(codon.positions.begin(), codon.positions.end(),
                        [&view](qint64 position) { return view.start <= position && position < view.endPos(); })) {
            shown.append(codon);
        }
    }
    return shown;
}

// Null while the sequence does not show or when the SNP lies in no codon of the row. paintRow()
// uses just that, to decide whether the exon still has to mark the SNP.
const SequenceContext::Codon* OverviewWidget::snpCodon(int row) const {
    if (!showsSequence()) {
        return nullptr;
    }
    for (const SequenceContext::Codon& codon : sequence.codons(row)) {
        if (codon.covers(variant.startPos)) {
            return &codon;
        }
    }
    return nullptr;
}

qreal OverviewWidget::baseBandTop() const {
    return kAxisLine + kAxisToBaseBand;
}

void OverviewWidget::setVariant(const GixVariant& newVariant) {
    variant = newVariant;
    // Rebuilt with one entry per gene in the order of the rows, since it is read by row number.
    snpExons.clear();
    for (const GeneInfo& gene : std::as_const(genes)) {
        snpExons.append(gene.placeAt(variant.startPos).exonIndex);
    }
    update();
}

qreal OverviewWidget::namesWidth() const {
    return namesColumnWidth;
}

qreal OverviewWidget::measureNamesWidth() const {
    // Measured in the bold font that paintRow() uses for the names; another font would give a
    // column that does not fit them.
    const QFontMetricsF metrics(boldFont());
    qreal widest = 0;
    for (const GeneInfo& gene : genes) {
        widest = std::max(widest, metrics.horizontalAdvance(gene.name));
    }
    return std::min(widest, kMaxNamesWidth);
}

qreal OverviewWidget::structureLeft() const {
    return kMarginX + namesWidth() + kNamesGap;
}

qreal OverviewWidget::structureWidth() const {
    // Kept at 1 or more in a widget narrower than its margins, because the scale divides by this
    // width.
    return std::max<qreal>(1, width() - kMarginX - structureLeft());
}

qreal OverviewWidget::rowsTop() const {
    // Without a sequence the rows start at 28 + 10 = 38. The choice depends on there being a
    // sequence, not on the zoom, so the rows do not jump while zooming.
    return sequence.isEmpty() ? kAxisLine + kAxisToRows : baseBandTop() + kBaseBandHeight + kBaseBandToRows;
}

qreal OverviewWidget::rowTop(int row) const {
    return rowsTop() + kRowPitch * row;
}

qreal OverviewWidget::rowsBottom() const {
    return rowsTop() + rowsHeight(genes.size());
}

QSize OverviewWidget::minimumSizeHint() const {
    // Without genes there are no rows to measure, and the fixed size is used.
    if (genes.isEmpty()) {
        return kEmptySize;
    }
    const qreal width = 2 * kMarginX + namesWidth() + kNamesGap + kMinimumStructureWidth;
    const qreal height = rowsBottom() + kLegendBelowRows + kRowHeight + kLegendBottomMargin;
    return QSize(int(width), int(height));
}

// As tall as the legend needs at the current width; the minimum has room for
// one legend line.
QSize OverviewWidget::sizeHint() const {
    QSize hint = minimumSizeHint();
    if (!genes.isEmpty()) {
        // Each legend line beyond the first adds a row height of 20. The count depends on the
        // current width, which is why resizeEvent() announces a change of it.
        hint.rheight() += (legendLines(width()) - 1) * int(kRowHeight);
    }
    return hint;
}

qreal OverviewWidget::anchorShare() const {
    if (overall.length <= 0) {
        return 0;
    }
    // The SNP counts from the middle of its base. With a region of 200 bases from 1000 and the SNP
    // at 1050, the share is 50.5 / 200 = 0.2525.
    const qreal share = (qreal(variant.startPos) + 0.5 - qreal(overall.start)) / qreal(overall.length);
    // A variant outside the region holds the view to the nearer end instead of pushing it out.
    return std::clamp<qreal>(share, 0, 1);
}

// Keeping the SNP's share of the view equal to its share of the whole region
// keeps it in place on screen, and keeps every view inside the whole region.
qreal OverviewWidget::viewStart() const {
    // In the same example a view of 100 bases starts at 1000 + 0.2525 * 100 = 1025.25, which
    // leaves the SNP at 25.25 / 100 of the view, the same share as before. At full length the
    // start is that of the region.
    return qreal(overall.start) + anchorShare() * (qreal(overall.length) - viewLength);
}

void OverviewWidget::setViewLength(qreal length) {
    const qreal whole = qreal(overall.length);
    // A region shorter than the least span is shown whole. Without this the lower bound could
    // exceed the upper one, which std::clamp does not allow.
    const qreal least = std::min<qreal>(qreal(kMinimumSpan), whole);
    viewLength = std::clamp(length, least, whole);
    update();
}

void OverviewWidget::zoomIn() {
    setViewLength(viewLength / kZoomFactor);
}

void OverviewWidget::zoomOut() {
    setViewLength(viewLength * kZoomFactor);
}

GixRegion OverviewWidget::visibleRegion() const {
    // Rounded outwards, so that bases partly in view are included: a view of 100 bases from
    // 1025.25 becomes 1025 up to 1126, which is 101 bases.
    const qint64 start = qint64(std::floor(viewStart()));
    const qint64 end = qint64(std::ceil(viewStart() + viewLength));
    return GixRegion(start, end - start);
}

qreal OverviewWidget::xOf(qreal position) const {
    // There is no scale before genes are set; the left edge then stands in, and the division by
    // zero is avoided.
    if (viewLength <= 0) {
        return structureLeft();
    }
    // A whole position is the left edge of its base, so callers add 0.5 to reach the middle. The
    // result may lie outside the structure area, and the painting clips it where needed.
    return structureLeft() + (position - viewStart()) * structureWidth() / viewLength;
}

qreal OverviewWidget::markerX() const {
    return xOf(qreal(variant.startPos) + 0.5);
}

// Gives the pixel columns for a stretch of bases. Exons, codons and base bars all come from here,
// so they line up with each other.
QRect OverviewWidget::exonColumns(const GixRegion& region, qreal top, qreal height, int leastWidth) const {
    int left = int(std::floor(xOf(qreal(region.start))));
    // At least one column wide, so that a short exon does not vanish when zoomed out.
    int right = std::max(left + 1, int(std::lround(xOf(qreal(region.endPos())))));
    if (right - left < leastWidth) {
        // Widens around the middle: columns 100 to 101 with a least width of 7 become 97 to 104.
        left = (left + right - leastWidth) / 2;
        right = left + leastWidth;
    }
    return QRect(left, int(std::lround(top)), right - left, int(std::lround(height)));
}

QList<qint64> OverviewWidget::axisTicks() const {
    QList<qint64> ticks;
    if (genes.isEmpty() || viewLength <= 0) {
        return ticks;
    }
    const QFontMetricsF metrics(font());
    const qreal start = viewStart();
    const qreal end = start + viewLength;
    // The label at the right end has the largest number in view, so its width serves for the other
    // labels too.
    const qreal labelWidth = metrics.horizontalAdvance(groupedNumber(qint64(std::ceil(end))));
    // The number of bases under one label and its gap, rounded up to an even step. A view of 1000
    // bases on 500 pixels with labels 56 wide needs 1000 * 80 / 500 = 160 bases, so the ticks are
    // 200 apart.
    const qint64 step = niceStep(viewLength * (labelWidth + kTickLabelGap) / structureWidth());
    // Base p's tick is at the middle of the base.
    for (qint64 tick = qint64(std::ceil((start - 0.5) / qreal(step))) * step; qreal(tick) + 0.5 <= end; tick += step) {
        if (qreal(tick) + 0.5 >= start) {
            ticks.append(tick);
        }
    }
    return ticks;
}

void OverviewWidget::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(hasFocus() ? kFocusFrameColor : kFrameColor);
    // A one pixel pen draws the right and bottom edges just outside the rectangle's size, hence
    // the 1 taken off to keep them in the widget.
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    if (genes.isEmpty()) {
        return;
    }
    // Painting goes from back to front, so the order of these calls decides what covers what: the
    // marker has to follow the rows to be seen across them.
    paintAxis(painter);
    if (showsSequence()) {
        paintBases(painter);
    }
    for (int row = 0; row < genes.size(); row++) {
        paintRow(painter, row);
    }
    paintMarker(painter);
    // Over the marker, which would cross out the SNP codon's letters.
    for (int row = 0; showsSequence() && row < genes.size(); row++) {
        paintAminoAcids(painter, row);
    }
    paintLegend(painter);
}

// A label that would run past the widget's right edge moves left, and one
// that would then touch its left neighbour is left out.
void OverviewWidget::paintAxis(QPainter& painter) const {
    painter.setFont(font());
    painter.setPen(kTextColor);
    const qreal left = structureLeft();
    const qreal right = left + structureWidth();
    painter.drawLine(QLineF(left, kAxisLine, right, kAxisLine));
    const QFontMetricsF metrics(font());
    qreal lastLabelRight = -1;
    for (qint64 tick : axisTicks()) {
        const qreal x = xOf(qreal(tick) + 0.5);
        painter.drawLine(QLineF(x, kAxisLine - kTickLength, x, kAxisLine));
        const QString label = groupedNumber(tick);
        const qreal labelWidth = metrics.horizontalAdvance(label);
        qreal labelLeft = std::min(x - labelWidth / 2, width() - 2 - labelWidth);
        labelLeft = std::max<qreal>(labelLeft, 2);
        if (labelLeft < lastLabelRight + kAxisLabelSpacing) {
            // Only the label is dropped; its tick has been drawn already.
            continue;
        }
        painter.drawText(QRectF(labelLeft, kMarginTop, labelWidth + 1, kAxisLabelHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, label);
        lastLabelRight = labelLeft + labelWidth;
    }
}

void OverviewWidget::paintRow(QPainter& painter, int row) const {
    const GeneInfo& gene = genes.at(row);
    const qreal y = rowTop(row);
    const QFont bold = boldFont();
    painter.setFont(bold);
    painter.setPen(kTextColor);
    // The extra pixel makes up for the cut to a whole number: a name 57.6 wide would otherwise get
    // 57 and be elided although the column was measured for it.
    const QString shownName = QFontMetrics(bold).elidedText(gene.name, Qt::ElideRight, int(namesWidth()) + 1);
    painter.drawText(QRectF(kMarginX, y, namesWidth() + 1, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter, shownName);

    painter.save();
    // Zoomed in, exons reach far beyond the view; the clip keeps them off the names and the right
    // margin.
    painter.setClipRect(QRectF(structureLeft(), y, structureWidth(), kRowHeight));
    // The whole transcript is laid down in the intron colour first, and what the exons leave
    // uncovered is read as introns.
    painter.fillRect(exonColumns(gene.region, y, kRowHeight), kIntronColor);
    paintStrandChevrons(painter, gene, y);
    // The SNP's codon, when it shows, marks the SNP in place of its exon.
    const bool marksExon = snpCodon(row) == nullptr;
    for (qsizetype i = 0; i < gene.exons.size(); i++) {
        // A row without an entry reads as -1, which no exon index equals.
        paintExon(painter, gene, gene.exons.at(i), y, marksExon && i == snpExons.value(row, -1));
    }
    if (showsSequence()) {
        // Drawn after the exons, since the codons lie on top of their coding parts.
        paintCodons(painter, row, y);
    }
    painter.restore();
}

// Letters where a base is wide enough for one, bars of the base's colour
// where it is not; the SNP's base framed in the marker's colour.
void OverviewWidget::paintBases(QPainter& painter) const {
    const GixRegion view = visibleRegion();
    const qreal top = baseBandTop();
    const qreal baseWidth = structureWidth() / viewLength;
    const QFont letterFont = font();
    // Decided once for the whole band from the widest letter, so letters and bars do not mix.
    const bool letters =
        baseWidth >= widestText(letterFont, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("G"),
                                             QStringLiteral("T"), QStringLiteral("N")}) +
                         kLetterSlack;
    painter.save();
    painter.setClipRect(QRectF(structureLeft(), top, structureWidth(), kBaseBandHeight));
    painter.setFont(letterFont);
    for (qint64 position = view.start; position < view.endPos(); position++) {
        const char base = sequence.baseAt(position);
        // The sequence has no base at this position; the band stays blank there.
        if (base == 0) {
            continue;
        }
        if (letters) {
            painter.setPen(baseColor(base));
            painter.drawText(QRectF(xOf(qreal(position)), top, baseWidth, kBaseBandHeight), Qt::AlignCenter,
                             QString(QLatin1Char(base)));
        } else {
            painter.fillRect(exonColumns(GixRegion(position, 1), top + (kBaseBandHeight - kBaseBarHeight) / 2,
                                         kBaseBarHeight),
                             baseColor(base));
        }
    }
    painter.setPen(kMarkerColor);
    painter.setBrush(Qt::NoBrush);
    // The SNP's frame comes after the bases so that no neighbour paints over it. The adjustment
    // keeps the outline inside the columns, as drawRect() would draw it one pixel beyond them.
    painter.drawRect(
        exonColumns(GixRegion(variant.startPos, 1), top, kBaseBandHeight, kSnpBaseLeastWidth).adjusted(0, 0, -1, -1));
    painter.restore();
}

// Each codon's bases in its shade, the SNP's codon in the SNP's exon
// colour and framed, part by part where an intron splits it.
void OverviewWidget::paintCodons(QPainter& painter, int row, qreal y) const {
    for (const SequenceContext::Codon& codon : shownCodons(row)) {
        const bool hasSnp = codon.covers(variant.startPos);
        // The parity of the codon's number picks the shade, so a codon keeps its shade while the
        // view changes.
        const QColor color = hasSnp ? kSnpExonColor : codon.number % 2 == 0 ? kCodonShade : kExonColor;
        for (const GixRegion& run : codonRuns(codon)) {
            // Other codons may shrink to a single column, while the SNP's keeps 3 so that its
            // frame and colour can still be seen.
            const QRect columns = exonColumns(run, y, kRowHeight, hasSnp ? kSnpBaseLeastWidth : 1);
            painter.fillRect(columns, color);
            if (hasSnp) {
                painter.setPen(kSnpExonOutline);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(columns.adjusted(0, 0, -1, -1));
            }
        }
    }
}

// In the codon's longest part: the three-letter name where it fits, else
// the letter, else nothing.
void OverviewWidget::paintAminoAcids(QPainter& painter, int row) const {
    const QFont bold = boldFont();
    // The width of an unbroken codon at this zoom: three bases at the current scale.
    const qreal codonWidth = 3 * structureWidth() / viewLength;
    const bool threeLetters = codonWidth >= widestText(bold, aminoAcidLabels(true)) + 2 * kLetterSlack;
    // Leaves before the loop when a codon is too narrow for even the widest single letter.
    if (!threeLetters && codonWidth < widestText(bold, aminoAcidLabels(false)) + kLetterSlack) {
        return;
    }
    const qreal y = rowTop(row);
    const QRectF area(structureLeft(), y, structureWidth(), kRowHeight);
    const QFontMetricsF metrics(bold);
    painter.save();
    painter.setClipRect(area);
    painter.setFont(bold);
    for (const SequenceContext::Codon& codon : shownCodons(row)) {
        const QVector<GixRegion> runs = codonRuns(codon);
        const GixRegion longest =
            *std::max_element(runs.begin(), runs.end(),
                              [](const GixRegion& a, const GixRegion& b) { return a.length < b.length; });
        // Cut to the visible area, so that the label is centred in the part of the codon that can
        // be seen.
        const QRectF box = QRectF(exonColumns(longest, y, kRowHeight)).intersected(area);
        // A codon cut by the view's edge or an intron may have room for its
        // letter alone, or for nothing.
        QString label = threeLetters ? GeneticCode::threeLetter(codon.aminoAcid) : QString();
        if (box.width() < metrics.horizontalAdvance(label) + 2 * kLetterSlack) {
            label = QString(QLatin1Char(codon.aminoAcid));
        }
        if (box.width() < metrics.horizontalAdvance(label) + kLetterSlack) {
            continue;
        }
        painter.setPen(codon.covers(variant.startPos) ? kSnpAminoAcidColor : kAminoAcidColor);
        painter.drawText(box, Qt::AlignCenter, label);
    }
    painter.restore();
}

// Over the whole visible span; the exons drawn afterwards cover them, so
// they show in the introns.
void OverviewWidget::paintStrandChevrons(QPainter& painter, const GeneInfo& gene, qreal y) const {
    // Starts at the left edge of the view if the transcript begins before it, so the number of
    // strokes depends on the widget's width and not on the transcript's length.
    const qreal from = std::max(xOf(qreal(gene.region.start)), structureLeft()) + kChevronSpacing / 2;
    const qreal to = std::min(xOf(qreal(gene.region.endPos())), structureLeft() + structureWidth());
    const qreal middle = y + kRowHeight / 2;
    // The sign turns the chevron: a positive tip points right, along the forward strand, and a
    // negative one points left.
    const qreal tip = gene.strand == GixStrand::Complementary ? -kChevronWidth : kChevronWidth;
    painter.setPen(QPen(kChevronColor, 1));
    // Stops while a whole chevron still fits before the end, so none is cut there.
    for (qreal x = from; x + kChevronWidth < to; x += kChevronSpacing) {
        const QPolygonF chevron{QPointF(x - tip / 2, middle - kChevronHalfHeight), QPointF(x + tip / 2, middle),
                                QPointF(x - tip / 2, middle + kChevronHalfHeight)};
        painter.drawPolyline(chevron);
    }
}

void OverviewWidget::paintExon(QPainter& painter, const GeneInfo& gene, const GixRegion& exon, qreal y,
                               bool hasSnp) const {
    const QColor color = hasSnp ? kSnpExonColor : kExonColor;
    const int leastWidth = hasSnp ? kSnpExonLeastWidth : 1;
    const QRect full = exonColumns(exon, y, kRowHeight, leastWidth);
    if (!gene.hasCodingRegion()) {
        painter.fillRect(full, color);
    } else {
        // The exon is first drawn thin along its whole length, and its coding part is then laid
        // over it at full height.
        painter.fillRect(exonColumns(exon, y + (kRowHeight - kUtrHeight) / 2, kUtrHeight, leastWidth), color);
        const qint64 codingStart = std::max(exon.start, gene.codingRegion.start);
        const qint64 codingEnd = std::min(exon.endPos(), gene.codingRegion.endPos());
        // An exon of 100 to 200 with coding from 150 is full from 150 on. One that lies wholly
        // outside the coding region has no overlap and stays thin.
        if (codingEnd > codingStart) {
            painter.fillRect(
                exonColumns(GixRegion(codingStart, codingEnd - codingStart), y, kRowHeight, leastWidth), color);
        }
    }
    if (hasSnp) {
        painter.setPen(kSnpExonOutline);
        painter.setBrush(Qt::NoBrush);
        // The outline frames the full row height, even where the exon is a thin untranslated one.
        painter.drawRect(full.adjusted(0, 0, -1, -1));
    }
}

void OverviewWidget::paintMarker(QPainter& painter) const {
    const qreal x = markerX();
    const qreal bottom = rowsBottom() + kMarkerBelowRows;
    painter.setFont(boldFont());
    painter.setPen(kMarkerColor);
    if (showsSequence()) {
        // Around the band: its frame marks the SNP's base there.
        painter.drawLine(QLineF(x, kAxisLine - kTickLength, x, baseBandTop()));
        painter.drawLine(QLineF(x, baseBandTop() + kBaseBandHeight, x, bottom));
    } else {
        painter.drawLine(QLineF(x, kAxisLine - kTickLength, x, bottom));
    }
    // This point is the text's baseline, so the id stands on the level of the line's lower end, to
    // the right of it. toolTipAt() measures the same place for its hit area.
    painter.drawText(QPointF(x + kMarkerIdOffset, bottom), variant.publicId);
}

// Items run on after the caption and wrap onto further lines where the
// width ends; the first item of a line stays on it however wide.
QVector<QRectF> OverviewWidget::legendLayout(int widgetWidth) const {
    // Has to be the font in which paintLegend() draws, or the texts would not fit their
    // rectangles.
    const QFontMetrics metrics(boldFont());
    const qreal itemsLeft = kMarginX + metrics.horizontalAdvance(tr("Legend:")) + kNamesGap;
    const qreal right = widgetWidth - kMarginX;
    QVector<QRectF> rects;
    qreal x = itemsLeft;
    qreal y = rowsBottom() + kLegendBelowRows;
    for (const LegendItem& item : legendItems(genes, snpExons)) {
        const qreal itemWidth = kSwatchWidth + metrics.boundingRect(legendText(item)).width();
        if (x > itemsLeft && x + itemWidth > right) {
            x = itemsLeft;
            y += kRowHeight;
        }
        // The rectangle is one pixel wider than the measured item, so that rounding does not cut
        // the text; the step to the next item leaves that pixel out.
        rects.append(QRectF(x, y, itemWidth + 1, kRowHeight));
        x += itemWidth + kLegendItemSpacing;
    }
    return rects;
}

int OverviewWidget::legendLines(int widgetWidth) const {
    const QVector<QRectF> rects = legendLayout(widgetWidth);
    // Counts the lines from the distance between the first and the last item: 20 pixels apart
    // makes two lines.
    return rects.isEmpty() ? 1 : 1 + int(std::lround((rects.last().y() - rects.first().y()) / kRowHeight));
}

void OverviewWidget::paintLegend(QPainter& painter) const {
    const qreal top = rowsBottom() + kLegendBelowRows;
    painter.setFont(boldFont());
    painter.setPen(kTextColor);
    painter.drawText(QRectF(kMarginX, top, width() - 2 * kMarginX, kRowHeight), Qt::AlignVCenter, tr("Legend:"));
    const QList<LegendItem> items = legendItems(genes, snpExons);
    // One rectangle per item in the same order, which is why a single index serves both lists.
    const QVector<QRectF> rects = legendLayout(width());
    for (qsizetype i = 0; i < items.size(); i++) {
        drawLegendItem(painter, rects.at(i), items.at(i));
    }
}

void OverviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The preferred height depends on the width through the legend's wrapping alone, so the layout
    // is asked again just when the number of lines changes.
    if (legendLines(event->size().width()) != legendLines(event->oldSize().width())) {
        updateGeometry();
    }
}

qsizetype OverviewWidget::exonAt(int row, qreal x) const {
    const GeneInfo& gene = genes.at(row);
    qsizetype nearest = -1;
    qreal nearestDistance = 0;
    for (qsizetype i = 0; i < gene.exons.size(); i++) {
        const QRect columns = exonColumns(gene.exons.at(i), 0, kRowHeight);
        // Zero inside the exon. QRect's right() is the last column within it, so the edge is one
        // further: for columns 100 to 104, x = 105.5 is half a pixel away.
        const qreal distance = x < columns.left() ? columns.left() - x
                               : x > columns.right() + 1 ? x - columns.right() - 1
                                                         : 0;
        // One pixel of tolerance makes very narrow exons easier to hit. Among several in reach the
        // nearest wins, and the earlier one on a tie.
        if (distance <= 1 && (nearest < 0 || distance < nearestDistance)) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QString OverviewWidget::geneToolTip(const GeneInfo& gene) const {
    QStringList lines{gene.name};
    if (!gene.note.isEmpty() && !gene.accession.isEmpty()) {
        lines.append(QStringLiteral("%1 (%2)").arg(gene.note, gene.accession));
    } else if (!gene.note.isEmpty() || !gene.accession.isEmpty()) {
        // Just one of the two is filled here, so joining them gives that one without a test.
        lines.append(gene.note + gene.accession);
    }
    lines.append(strandText(gene) + QStringLiteral(", ") + spanText(gene.region));
    lines.append(tr("SNP: %1").arg(describePlace(gene.placeAt(variant.startPos))));
    return lines.join(QLatin1Char('\n'));
}

QString OverviewWidget::featureToolTip(int row, qreal x) const {
    const GeneInfo& gene = genes.at(row);
    const QString heading = gene.note.isEmpty() ? gene.name : QStringLiteral("%1 (%2)").arg(gene.name, gene.note);
    const qsizetype exon = exonAt(row, x);
    if (exon >= 0) {
        QString text = heading + QLatin1Char('\n') +
                       tr("exon %1 of %2: %3")
                           .arg(gene.exonNumber(exon))
                           .arg(gene.exons.size())
                           .arg(spanText(gene.exons.at(exon)));
        for (const SequenceContext::Codon& codon : shownCodons(row)) {
            // The pointer's own base picks the codon. With the sequence hidden, shownCodons() is
            // empty and no codon line is added.
            if (codon.covers(positionAt(x))) {
                text += QLatin1Char('\n') + tr("codon %1: %2, %3 (%4)")
                                                 .arg(codon.number)
                                                 .arg(QString::fromLatin1(codon.bases),
                                                      GeneticCode::threeLetter(codon.aminoAcid),
                                                      QString(QLatin1Char(codon.aminoAcid)));
            }
        }
        // The SNP's place is told on the exon that holds it, not on the others of the row.
        if (exon == snpExons.value(row, -1)) {
            text += QLatin1Char('\n') + tr("SNP: %1").arg(describePlace(gene.placeAt(variant.startPos)));
        }
        return text;
    }
    const qint64 position = positionAt(x);
    const GenePlace place = gene.placeAt(position);
    // Positions outside the transcript get no tooltip; from here on the position lies between two
    // exons.
    if (place.part != GenePlace::Part::Intron) {
        return QString();
    }
    // The gap around the position between the exons either side of it.
    qint64 gapStart = gene.region.start;
    qint64 gapEnd = gene.region.endPos();
    for (const GixRegion& other : gene.exons) {
        // Both bounds start at the transcript's ends and close in on the position. With exons
        // ending at 200 and starting at 300, position 250 gives the gap 200 to 300, the end being
        // exclusive.
        if (other.endPos() <= position) {
            gapStart = std::max(gapStart, other.endPos());
        } else if (other.start > position) {
            gapEnd = std::min(gapEnd, other.start);
        }
    }
    return heading + QLatin1Char('\n') + describePlace(place) + QStringLiteral(": ") +
           spanText(GixRegion(gapStart, gapEnd - gapStart));
}

qint64 OverviewWidget::positionAt(qreal x) const {
    // The inverse of xOf(). Rounding down gives any point within a base that base's position, also
    // left of the structure area.
    return qint64(std::floor(viewStart() + (x - structureLeft()) * viewLength / structureWidth()));
}

QString OverviewWidget::markerToolTip() const {
    QStringList lines{variant.publicId.isEmpty() ? tr("SNP") : variant.publicId};
    lines.append(tr("position %1").arg(groupedNumber(variant.startPos)));
    const QString reference = alleleText(variant.refData);
    const QString observed = alleleText(variant.obsData);
    // The line on alleles is left out only when both texts are empty.
    if (!reference.isEmpty() || !observed.isEmpty()) {
        lines.append(tr("reference %1, observed %2").arg(reference, observed));
    }
    return lines.join(QLatin1Char('\n'));
}

QString OverviewWidget::toolTipAt(const QPoint& pos) const {
    if (genes.isEmpty()) {
        return QString();
    }
    // The rows are asked before the marker, so where the marker crosses a transcript the tooltip
    // is that of the exon or intron under it.
    for (int row = 0; row < genes.size(); row++) {
        const qreal top = rowTop(row);
        if (pos.y() < top || pos.y() >= top + kRowHeight) {
            continue;
        }
        // The name's area ends halfway into the gap, 10 pixels before the structures, and the rest
        // of the gap shows nothing.
        if (pos.x() >= kMarginX && pos.x() < structureLeft() - kNamesGap / 2) {
            return geneToolTip(genes.at(row));
        }
        if (pos.x() >= structureLeft() && pos.x() <= structureLeft() + structureWidth()) {
            return featureToolTip(row, pos.x());
        }
        return QString();
    }
    const qreal markerBottom = rowsBottom() + kMarkerBelowRows;
    // The id is drawn upwards from its baseline at the marker's lower end, so its area reaches one
    // row height up from there.
    const QRectF idArea(markerX(), markerBottom - kRowHeight, QFontMetricsF(boldFont()).horizontalAdvance(variant.publicId) + kMarkerIdOffset,
                        kRowHeight);
    const bool nearLine = std::abs(pos.x() - markerX()) <= kMarkerSlack && pos.y() >= kAxisLine - kTickLength &&
                          pos.y() <= markerBottom;
    if (nearLine || idArea.contains(pos)) {
        return markerToolTip();
    }
    const bool inBand = pos.y() >= baseBandTop() && pos.y() < baseBandTop() + kBaseBandHeight &&
                        pos.x() >= structureLeft() && pos.x() <= structureLeft() + structureWidth();
    // Reached only away from the marker, which takes the pointer within 3 pixels of its line and
    // so answers for the bases there.
    if (showsSequence() && inBand) {
        const qint64 position = positionAt(pos.x());
        const char base = sequence.baseAt(position);
        return base == 0 ? QString()
                         : tr("position %1: %2").arg(groupedNumber(position), QString(QLatin1Char(base)));
    }
    // What remains above the rows is the axis and a band without bases on show, which is where the
    // hint about zooming appears.
    if (pos.y() < rowsTop()) {
        return sequence.isEmpty()
                   ? tr("Ctrl + mouse wheel, or + and - with the overview focused, zoom around the SNP")
                   : tr("Ctrl + mouse wheel, or + and - with the overview focused, zoom around the SNP; at %1 "
                        "bases or fewer the bases and codons show")
                         .arg(kSequenceSpan);
    }
    return QString();
}

bool OverviewWidget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) {
        // Takes away a tooltip that is still showing from the place the pointer was at before.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    // The event counts as handled in both cases, so QWidget does not go on to deal with it.
    return true;
}

// Without Ctrl the wheel goes on to the scroll area around the report.
void OverviewWidget::wheelEvent(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier) || genes.isEmpty()) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // A delta of 240 zooms two steps and one of 30, as fine wheels and touchpads send, still zooms
    // one. A purely horizontal movement has a delta of 0 and zooms not at all, though the event is
    // accepted all the same.
    for (int steps = std::max(1, std::abs(delta) / kWheelStep); steps > 0 && delta != 0; steps--) {
        delta > 0 ? zoomIn() : zoomOut();
    }
    event->accept();
}

void OverviewWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key; taking both spares the user Shift. The
    // underscore does the same for minus with Shift held.
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        zoomOut();
        return;
    case Qt::Key_0:
        // Goes back to the whole region, as setGenes() leaves it.
        setViewLength(qreal(overall.length));
        return;
    default:
        // Keys without a meaning here go on to the base class, so that the widgets around can
        // still use them.
        QWidget::keyPressEvent(event);
    }
}

} // namespace SingleSnpReportNS
} // namespace Gix
