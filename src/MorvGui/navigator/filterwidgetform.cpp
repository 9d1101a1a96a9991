/*
 * Builds the common frame of the filter editors and small parts to fill it with. A caller takes
 * the grid from setUpFilterForm(), adds its rows, and may then close it with a spacer.
 */
#include "MorvGui/navigator/filterwidgetform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Gix {

namespace {

const QSize kFormSize(400, 300);
const QSize kClosingSpacerSize(20, 40);

} // namespace

QGridLayout* setUpFilterForm(QWidget* form, const char* objectName, const QString& windowTitle,
                             const QString& groupTitle) {
    form->setObjectName(QLatin1String(objectName));
    form->resize(kFormSize);
    form->setWindowTitle(windowTitle);

    // Constructing the layout with the form as parent also installs it there.
    auto* verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* groupBox = new QGroupBox(groupTitle, form);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    verticalLayout->addWidget(groupBox);

    auto* gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    return gridLayout;
}

// rowCount() is the index just past the last row: with rows 0 and 1 filled the spacer goes into
// row 2, where its expanding height takes up the spare space.
void addClosingSpacer(QGridLayout* grid) {
    grid->addItem(new QSpacerItem(kClosingSpacerSize.width(), kClosingSpacerSize.height(), QSizePolicy::Minimum,
                                  QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

} // namespace Gix
