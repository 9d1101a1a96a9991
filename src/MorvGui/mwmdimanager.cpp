/*
 * Passes the parent on to QObject; the interface itself holds no state.
 */
#include "MorvGui/mwmdimanager.h"

namespace Gix {

MWMDIManager::MWMDIManager(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
