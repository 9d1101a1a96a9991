#pragma once

#include <QStringList>
#include <QWidget>

#include "MorvCore/filters/variationfilterwidget.h"

class QComboBox;
class QLineEdit;

namespace Gix {

// The editor of the region filter: the chromosome, an editable list whose
// first entry "All chromosomes" stands for every chromosome, and two bound
// fields that take signed 64-bit decimal numbers, so that every position a
// variant can have is reachable.
class SimpleVariationFilterWidget : public QWidget, public VariationFilterWidget {
    Q_OBJECT
public:
    // The fields show the bounds in decimal; `chromosomeNames` are offered
    // after "All chromosomes", and `chromosome` (empty: all) is shown
    // whether or not it is among them.
    SimpleVariationFilterWidget(qint64 startPos, qint64 endPos, const QString& chromosome,
                                const QStringList& chromosomeNames, QWidget* parent = nullptr);

    // The chromosome names of the open session's genome database, in its
    // order; none without a session or when they cannot be read.
    static QStringList sessionChromosomeNames();

    // "START_POS_PARAMETER" and "END_POS_PARAMETER", each 0 when its field
    // holds no number, and "CHROMOSOME_PARAMETER", the entered name without
    // surrounding spaces, empty for "All chromosomes" or an empty field.
    QVariantMap getParameters() override;
    // Both bound fields must hold numbers, and the end must not lie below
    // the start unless it is 0. Any chromosome name is accepted.
    bool validate(GixOpStatus& os) override;
    QWidget* widget() override;

private:
    QComboBox* chromosomeCombo;
    QLineEdit* startPosEdit;
    QLineEdit* endPosEdit;
};

} // namespace Gix
