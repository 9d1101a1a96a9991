/*
 * Builds a tool button that its parent widget owns.
 */
#include "MorvGui/wizards/wizardtoolbutton.h"

#include <QIcon>
#include <QKeySequence>
#include <QToolButton>

namespace Gix {

QToolButton* WizardToolButton::create(QWidget* parent, const char* objectName, const QKeySequence& shortcut,
                                      const char* iconPath) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(QStringLiteral("..."));
    // Has to follow setText, which replaces a button's shortcut with the mnemonic in its text or
    // clears it.
    button->setShortcut(shortcut);
    button->setIcon(QIcon(QLatin1String(iconPath)));
    return button;
}

} // namespace Gix
