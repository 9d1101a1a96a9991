/*
 * Lays out the head of the report as a column of rows, each a caption beside its value. The
 * constructor puts in the chromosome row, the position row and the caption of the overview, in
 * this order. setChromosome() and setPosition() replace the values in place, setConsequences()
 * inserts rows before the overview's caption, which it finds by object name, and addOverview()
 * appends at the bottom.
 */
#include "MorvGui/report/singlesnpreportgeneralinformationsection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "MorvGui/report/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

namespace {

// Puts `caption`, as wide as its text, and `value` side by side in a new row
// of `column`, at `index` or at the bottom.
void addRow(QVBoxLayout* column, const char* rowName, QLabel* caption, QLabel* value, int index = -1) {
    // A fixed width keeps the caption from taking any of the row's spare width, which goes to the
    // value.
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    row->addWidget(caption);
    row->addWidget(value);
    // Qt takes a negative index as the end of the layout, which is what the default of -1 relies
    // on.
    column->insertLayout(index, row);
}

} // namespace

GeneralInformationSection::GeneralInformationSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportGeneralInformationSection"));
    resize(864, 65);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    // The values given here and for the position hold the place until the setters are called.
    QLabel* chromosomeCaption = createCaptionLabel(this, "label_2", tr("Chromosome:"));
    chromosomeLabel = createValueLabel(this, "chromosomeLabel", QStringLiteral("chr00"));
    addRow(verticalLayout, "horizontalLayout_2", chromosomeCaption, chromosomeLabel);

    QLabel* positionCaption = createCaptionLabel(this, "label", tr("Position:"));
    positionLabel = createValueLabel(this, "positionLabel", QStringLiteral("000000000"));
    addRow(verticalLayout, "horizontalLayout", positionCaption, positionLabel);

    // setConsequences() looks this label up by the name "label_3", so the name cannot be changed
    // here alone.
    QLabel* overviewCaption = createCaptionLabel(this, "label_3", tr("Sequence Region Overview:"));
    verticalLayout->addWidget(overviewCaption);
}

void GeneralInformationSection::setChromosome(const QString& name) {
    chromosomeLabel->setText(name);
}

void GeneralInformationSection::setPosition(qint64 position) {
    positionLabel->setText(groupedNumber(position));
}

// Inserts new rows at each call and replaces none, so it is meant to be called once per section.
void GeneralInformationSection::setConsequences(const QString& mostSevere, const QStringList& nearby) {
    // Below the position, above the overview's caption.
    int index = verticalLayout->indexOf(findChild<QLabel*>(QStringLiteral("label_3")));
    // The index is captured by reference and moves on with each row. The caption starts at index
    // 2, so the consequence goes in at 2 and the nearby lines at 3; if the first is empty, the
    // nearby lines take 2.
    const auto add = [this, &index](const char* rowName, const char* valueName, const QString& caption,
                                    const QString& value) {
        QLabel* captionLabel = createCaptionLabel(this, (QByteArray(valueName) + "Caption").constData(), caption);
        // The value may wrap or hold several lines; the caption then stays level with the first of
        // them.
        captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QLabel* valueLabel = createValueLabel(this, valueName, value);
        valueLabel->setWordWrap(true);
        addRow(verticalLayout, rowName, captionLabel, valueLabel, index++);
    };
    if (!mostSevere.isEmpty()) {
        add("mostSevereRow", "mostSevereLabel", tr("Consequence:"), mostSevere);
    }
    if (!nearby.isEmpty()) {
        add("nearbyRow", "nearbyLabel", tr("Nearby:"), nearby.join(QLatin1Char('\n')));
    }
}

void GeneralInformationSection::addOverview(QWidget* overview) {
    verticalLayout->addWidget(overview);
}

} // namespace SingleSnpReportNS
} // namespace Gix
