/*
 * Lets the user edit the start and end of a region and hands both out as filter parameters. The
 * validator limits what can be typed but lets unfinished text stand, so validate converts both
 * fields again and compares them. getParameters makes no such check, so validate should be called
 * first.
 */
#include "MorvGui/simplevariationfilterwidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "GixCore/globals/gixopstatus.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvGui/filterwidgetform.h"

namespace Gix {

namespace {

// Lets only signed 64-bit decimal text be typed. QIntValidator stops at 32
// bits, which would make positions above 2147483647 impossible to enter.
class Int64Validator : public QValidator {
public:
    explicit Int64Validator(QObject* parent)
        : QValidator(parent) {
    }

    State validate(QString& input, int&) const override {
        // An empty field or a lone sign is the beginning of a number. Calling it invalid would
        // keep the user from clearing the field or typing a sign first.
        if (input.isEmpty() || input == QLatin1String("-") || input == QLatin1String("+")) {
            return Intermediate;
        }
        bool ok = false;
        // The conversion also fails on overflow: 9223372036854775807 is accepted and
        // 9223372036854775808 is refused.
        input.toLongLong(&ok);
        return ok ? Acceptable : Invalid;
    }
};

QLineEdit* makePositionEdit(QWidget* parent, const char* objectName, qint64 value) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QLatin1String(objectName));
    // The edit is the validator's parent and deletes it, as setValidator does not take ownership.
    edit->setValidator(new Int64Validator(edit));
    return edit;
}

} // namespace

SimpleVariationFilterWidget::SimpleVariationFilterWidget(qint64 startPos, qint64 endPos, QWidget* parent)
    : QWidget(parent) {
    QGridLayout* gridLayout =
        setUpFilterForm(this, "SimpleVariationFilterWidget", tr("Simple Filter"), tr("Variation Parameters"));
    // The labels and fields are made children of the widget that holds the grid, not of the filter
    // widget itself.
    QWidget* groupBox = gridLayout->parentWidget();
    gridLayout->addWidget(makeLabel(groupBox, "label", tr("Region:")), 0, 0);
    startPosEdit = makePositionEdit(groupBox, "startPosEdit", startPos);
    gridLayout->addWidget(startPosEdit, 0, 1);
    gridLayout->addWidget(makeLabel(groupBox, "label_2", tr("-")), 0, 2);
    endPosEdit = makePositionEdit(groupBox, "endPosEdit", endPos);
    gridLayout->addWidget(endPosEdit, 0, 3);
    addClosingSpacer(gridLayout);
}

QVariantMap SimpleVariationFilterWidget::getParameters() {
    return {
        {QLatin1String(SimpleVariationFilter::kStartPosParameter), startPosEdit->text().toLongLong()},
        {QLatin1String(SimpleVariationFilter::kEndPosParameter), endPosEdit->text().toLongLong()},
    };
}

bool SimpleVariationFilterWidget::validate(GixOpStatus& os) {
    bool ok = false;
    const qint64 startPos = startPosEdit->text().toLongLong(&ok);
    if (!ok) {
        os.setError(tr("Cannot convert start position value"));
        return false;
    }
    const qint64 endPos = endPosEdit->text().toLongLong(&ok);
    if (!ok) {
        os.setError(tr("Cannot convert end position value"));
        return false;
    }
    // An end of 0 passes with any start. Otherwise equal bounds are allowed: 500 to 500 passes and
    // 500 to 499 fails.
    if (endPos == 0 || endPos >= startPos) {
        return true;
    }
    os.setError(tr("Start position is grater than end position"));
    return false;
}

QWidget* SimpleVariationFilterWidget::widget() {
    return this;
}

} // namespace Gix
