#pragma once

#include <QString>

class QColor;
class QLabel;

namespace Gix {
namespace SingleSnpReportNS {

// Bold text of `color`, grey while disabled.
void applyHeadingStyle(QLabel* label, const QColor& color);
// Bold blue-grey caption text.
void applyCaptionStyle(QLabel* label);
// Black plain text the user can select. Plain, so that a gene note with
// markup in it shows as the characters it holds.
void applyValueStyle(QLabel* label);
// The paragraph the report sections show where the report has no data yet.
QString placeholderParagraph();

} // namespace SingleSnpReportNS
} // namespace Gix
