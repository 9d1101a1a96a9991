#pragma once

#include <QString>

class QColor;
class QGridLayout;
class QLabel;
class QWidget;

namespace Gix {

class GixRegion;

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

// `number` with its digits grouped in threes ("12,345,678"), whatever the
// system's locale: positions read alike in every report and screenshot.
QString groupedNumber(qint64 number);
// "2,001–9,800 (7,800 bp)" for a stored (1-based, half-open) region; a
// region of length 0 shows its start alone.
QString spanText(const GixRegion& region);
// `allele` cut to a label's length with an ellipsis, for lines that name
// alleles beside values ("G: 4, T: 1").
QString shortAllele(const QString& allele);
// Adds a caption and a value label as the next row of `grid` and returns the
// value label, named `valueName`; the caption is named after it with
// "Caption" appended.
QLabel* addValueRow(QGridLayout* grid, const char* valueName, const QString& caption, const QString& value);

} // namespace SingleSnpReportNS
} // namespace Gix
