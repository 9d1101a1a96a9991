#pragma once

#include <QString>

class QColor;
class QLabel;
class QWidget;

namespace Gix {
namespace SingleSnpReportNS {

// Bold text of `color`, grey while disabled.
void applyHeadingStyle(QLabel* label, const QColor& color);
// Bold blue-grey caption text.
void applyCaptionStyle(QLabel* label);
// Black plain text the user can select. Plain, so that a gene note with
// markup in it shows as the characters it holds.
void applyValueStyle(QLabel* label);
// A caption label of `parent` showing `text`; the caller places it.
QLabel* createCaptionLabel(QWidget* parent, const char* objectName, const QString& text);
// A value label of `parent` showing `text`; the caller places it.
QLabel* createValueLabel(QWidget* parent, const char* objectName, const QString& text);

// The sentence the placeholder paragraph repeats.
inline constexpr char kPlaceholderSentence[] = "The quick brown fox jumps over lazy dogs.";
// The paragraph the report sections show where the report has no data yet.
QString placeholderParagraph();

} // namespace SingleSnpReportNS
} // namespace Gix
