/*
 * Styles report labels through their own font and palette, and builds captions and values that are
 * styled from the start. Captions pass through applyCaptionStyle to applyHeadingStyle; values use
 * applyValueStyle alone and keep their font's weight. The style functions start from what the
 * label has and change only the parts they name.
 */
#include "MorvGui/singlesnpreportstyle.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QStringList>

namespace Gix {
namespace SingleSnpReportNS {

namespace {

const QColor kCaptionColor(63, 96, 139);
const QColor kDisabledTextColor(141, 138, 136);
const int kPlaceholderSentences = 11;

} // namespace

void applyHeadingStyle(QLabel* label, const QColor& color) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    // A palette keeps a colour per group, so the disabled text can differ from the other two.
    palette.setColor(QPalette::Active, QPalette::WindowText, color);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledTextColor);
    label->setPalette(palette);
}

void applyCaptionStyle(QLabel* label) {
    applyHeadingStyle(label, kCaptionColor);
}

void applyValueStyle(QLabel* label) {
    QPalette palette = label->palette();
    // Without a group the colour goes to all of them, so a value stays black even while disabled.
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

QString placeholderParagraph() {
    QStringList sentences;
    for (int i = 0; i < kPlaceholderSentences; i++) {
        sentences.append(QLatin1String(kPlaceholderSentence));
    }
    // The spaces go between the sentences only: 11 sentences, 10 spaces, none at the end.
    return sentences.join(QLatin1Char(' '));
}

} // namespace SingleSnpReportNS
} // namespace Gix
