/*
 * Fills a widget with a single word-wrapped, selectable paragraph of placeholder text, made as a
 * value label in the shared report style and placed in a vertical layout of its own.
 */
#include "MorvGui/singlesnpreportreport1section.h"

#include <QLabel>
#include <QVBoxLayout>

#include "MorvGui/singlesnpreportstyle.h"

namespace Gix {
namespace SingleSnpReportNS {

Report1Section::Report1Section(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SingleSnpReportReport1Section"));
    resize(833, 76);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QLabel* paragraph = createValueLabel(this, "report1Label2", placeholderParagraph());
    paragraph->setWordWrap(true);
    layout->addWidget(paragraph);
}

} // namespace SingleSnpReportNS
} // namespace Gix
