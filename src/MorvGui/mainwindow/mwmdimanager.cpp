/*
 * Hands the parent to QObject; the interface itself holds no state.
 */
#include "MorvGui/mainwindow/mwmdimanager.h"

namespace Gix {

MWMDIManager::MWMDIManager(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
