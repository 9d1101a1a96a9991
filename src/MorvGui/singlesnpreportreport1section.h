#pragma once

#include <QWidget>

namespace Gix {
namespace SingleSnpReportNS {

// The fixed "Report 1" paragraph.
class Report1Section : public QWidget {
    Q_OBJECT
public:
    explicit Report1Section(QWidget* parent = nullptr);
};

} // namespace SingleSnpReportNS
} // namespace Gix
