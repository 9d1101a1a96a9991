#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Gix {
namespace SingleSnpReportNS {

// Where the SNP lies: its chromosome, its position and, below them, the
// overview of the genes there.
class GeneralInformationSection : public QWidget {
    Q_OBJECT
public:
    explicit GeneralInformationSection(QWidget* parent = nullptr);

    void setChromosome(const QString& name);
    void setPosition(qint64 position);
    // Adds, above the overview, the most severe consequence and a line for
    // each transcript near the SNP that has no section of its own; a row
    // only for what is not empty.
    void setConsequences(const QString& mostSevere, const QStringList& nearby);
    // Appends `overview` below the overview caption and takes it as a child.
    void addOverview(QWidget* overview);

private:
    QVBoxLayout* verticalLayout;
    QLabel* chromosomeLabel;
    QLabel* positionLabel;
};

} // namespace SingleSnpReportNS
} // namespace Gix
