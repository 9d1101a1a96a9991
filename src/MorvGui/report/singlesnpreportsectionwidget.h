#pragma once

#include <QString>
#include <QWidget>

namespace Gix {
namespace SingleSnpReportNS {

// A report section: its title as a link, and below it the content, which
// each click on the title hides or shows again.
class SectionWidget : public QWidget {
    Q_OBJECT
public:
    // Takes `content` as a child; `title` is shown literally.
    SectionWidget(QWidget* parent, const QString& title, QWidget* content);

private Q_SLOTS:
    // The link text is not looked at: the title has only the one link.
    void on_label_linkActivated(const QString& link);

private:
    QWidget* content;
};

} // namespace SingleSnpReportNS
} // namespace Gix
