#pragma once

#include <QList>
#include <QWidget>

#include "GixCore/dbi/gixvariant.h"
#include "MorvCore/filters/geneinfo.h"

class QPaintEvent;

namespace Gix {
namespace SingleSnpReportNS {

// The genes at the SNP drawn one row each over the region they span
// together, exons over their gene's span, the SNP as a vertical marker
// across all rows, and a legend. Only a frame when there is no gene.
class OverviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit OverviewWidget(QWidget* parent);

    void setGenes(const QList<GeneInfo>& genes);
    void setVariant(const GixVariant& variant);

    // Room for the names, the margins and the least structure area; the rows,
    // the marker's id and the legend in height.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The widest gene name in the bold font, 0 without genes.
    qreal namesWidth() const;

    QList<GeneInfo> genes;
    GixVariant variant;
};

} // namespace SingleSnpReportNS
} // namespace Gix
