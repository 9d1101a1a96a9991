/*
 * Formats the report's numbers, regions and alleles as text and builds the labels that show them.
 * The two label builders set an object name and apply the matching style, and addValueRow pairs
 * one of each in the next free row of a grid. No state is kept between calls: the functions change
 * only the label or grid they are given.
 */
#include "MorvGui/report/singlesnpreportstyle.h"

#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPalette>

#include "GixCore/dbi/gixregion.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

const QColor kCaptionColor(63, 96, 139);
const QColor kDisabledTextColor(141, 138, 136);
const int kShownAlleleLength = 12;

} // namespace

void applyHeadingStyle(QLabel* label, const QColor& color) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    // The inactive group gets the same colour as the active one, so a heading does not change when
    // its window loses focus.
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledTextColor);
    label->setPalette(palette);
}

void applyCaptionStyle(QLabel* label) {
    applyHeadingStyle(label, kCaptionColor);
}

void applyValueStyle(QLabel* label) {
    QPalette palette = label->palette();
    // Without a colour group the colour goes to all three, so a value stays black even while
    // disabled.
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QLabel* createCaptionLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QLatin1String(objectName));
    applyCaptionStyle(caption);
    return caption;
}

QLabel* createValueLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* value = new QLabel(parent);
    value->setObjectName(QLatin1String(objectName));
    // The text after the style, so that it is never read as markup.
    applyValueStyle(value);
    value->setText(text);
    return value;
}

QString groupedNumber(qint64 number) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

QString spanText(const GixRegion& region) {
    if (region.length <= 0) {
        return groupedNumber(region.start);
    }
    // The end is exclusive, so the last base shown is one less: start 2001 with length 7800 ends
    // at 9801 and reads as 2,001–9,800.
    return QStringLiteral("%1\u2013%2 (%3 bp)")
        .arg(groupedNumber(region.start), groupedNumber(region.endPos() - 1), groupedNumber(region.length));
}

QString shortAllele(const QString& allele) {
    // The ellipsis counts towards the limit: 12 characters stay whole, while 13 become the first
    // 11 and the ellipsis.
    return allele.size() <= kShownAlleleLength ? allele : allele.left(kShownAlleleLength - 1) + QChar(0x2026);
}

QLabel* addValueRow(QGridLayout* grid, const char* valueName, const QString& caption, const QString& value) {
    QWidget* parent = grid->parentWidget();
    const QByteArray captionName = QByteArray(valueName) + "Caption";
    QLabel* captionLabel = createCaptionLabel(parent, captionName.constData(), caption);
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    captionLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QLabel* valueLabel = createValueLabel(parent, valueName, value);
    valueLabel->setWordWrap(true);
    // An empty QGridLayout already reports one row, so the first cell is checked too. Without that
    // check the first pair would land in row 1 and leave row 0 empty.
    const int row = grid->rowCount() == 1 && grid->itemAtPosition(0, 0) == nullptr ? 0 : grid->rowCount();
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(valueLabel, row, 1);
    return valueLabel;
}

} // namespace SingleSnpReportNS
} // namespace Gix
