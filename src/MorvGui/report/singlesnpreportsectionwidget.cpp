#include "MorvGui/report/singlesnpreportsectionwidget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Gix {
namespace SingleSnpReportNS {

SectionWidget::SectionWidget(QWidget* parent, const QString& title, QWidget* sectionContent)
    : QWidget(parent), content(sectionContent) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"#\" style=\"color:#3F608B\">") + title.toHtmlEscaped() +
                   QStringLiteral("</a>"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(label, &QLabel::linkActivated, this, &SectionWidget::on_label_linkActivated);
    layout->addWidget(label);
    layout->addWidget(content);
    content->setVisible(true);
}

// isHidden, not isVisible: a section of a window not shown yet must still
// collapse on the first click.
void SectionWidget::on_label_linkActivated(const QString& link) {
    Q_UNUSED(link);
    content->setVisible(content->isHidden());
}

} // namespace SingleSnpReportNS
} // namespace Gix
