/*
 * Collects filter parameter editors in one modal form and hands back their merged values. The
 * caller adds the editors first, then runs the dialog, and reads getParameters() after it was
 * accepted. OK and Cancel take different paths: OK goes through the overridden accept(), which
 * checks the editors, while Cancel rejects at once without checking them.
 */
#include "MorvGui/navigator/variationfilterdialogcontroller.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QVBoxLayout>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/variationfilterwidget.h"

namespace Gix {

VariationFilterDialogController::VariationFilterDialogController(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("variationFilterDialogController"));
    resize(430, 158);
    setWindowTitle(tr("Filter Settings"));

    auto* mainLayount = new QVBoxLayout(this);
    mainLayount->setObjectName(QStringLiteral("mainLayount"));
    childWidgetLayout = new QVBoxLayout();
    childWidgetLayout->setObjectName(QStringLiteral("childWidgetLayout"));
    // Added before the button box, so editors placed in this inner layout later still appear above
    // the buttons.
    mainLayount->addLayout(childWidgetLayout);

    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    mainLayount->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &VariationFilterDialogController::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &VariationFilterDialogController::reject);
}

void VariationFilterDialogController::addFilterWidget(VariationFilterWidget* widget) {
    // A null editor is refused here, because the loops below call through each stored pointer
    // unchecked.
    RECOVERY_CHECK(widget != nullptr, QStringLiteral("Filter widget is NULL"), );
    childWidgetLayout->addWidget(widget->widget());
    filterWidgets.append(widget);
}

QVariantMap VariationFilterDialogController::getParameters() const {
    QVariantMap parameters;
    for (VariationFilterWidget* widget : filterWidgets) {
        parameters.insert(widget->getParameters());
    }
    return parameters;
}

void VariationFilterDialogController::accept() {
    GixOpStatusImpl os;
    // Stops at the first editor that fails, so one message box appears per press of OK, and later
    // editors are not checked until it passes.
    for (VariationFilterWidget* widget : filterWidgets) {
        if (!widget->validate(os)) {
            QMessageBox::critical(nullptr, tr("Bad Filter Parameters"), os.getError());
            return;
        }
    }
    QDialog::accept();
}

} // namespace Gix
