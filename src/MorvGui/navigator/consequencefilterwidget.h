#pragma once

#include <QStringList>
#include <QWidget>

#include "MorvCore/filters/variationfilterwidget.h"

class QTreeWidget;

namespace Gix {

// The editor of the consequence filter: the terms, grouped under their
// impacts most severe first, each checkable; checking an impact keeps the
// impact as a whole (every term under it, and any consequence ANN grades
// so), checking terms alone keeps those terms.
class ConsequenceFilterWidget : public QWidget, public VariationFilterWidget {
    Q_OBJECT
public:
    // Checks the impacts named in `impacts` and the terms `terms` name
    // (ConsequenceTerms::matchingWord); other words are left out.
    ConsequenceFilterWidget(const QStringList& terms, const QStringList& impacts, QWidget* parent = nullptr);

    // "TERMS_PARAMETER": the words of the terms checked under impacts
    // checked in part; "IMPACTS_PARAMETER": the impacts checked whole;
    // each comma-joined, most severe first.
    QVariantMap getParameters() override;
    // False when nothing is checked: the filter would pass no variant.
    bool validate(GixOpStatus& os) override;
    QWidget* widget() override;

private:
    QTreeWidget* termTree;
};

} // namespace Gix
