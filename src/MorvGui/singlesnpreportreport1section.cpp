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
    auto* paragraph = new QLabel(this);
    paragraph->setObjectName(QStringLiteral("report1Label2"));
    applyValueStyle(paragraph);
    paragraph->setWordWrap(true);
    paragraph->setText(placeholderParagraph());
    layout->addWidget(paragraph);
}

} // namespace SingleSnpReportNS
} // namespace Gix
