/*
 * Passes the parent to QObject; a non-null parent then owns the object.
 */
#include "GixCore/globals/appsettings.h"

namespace Gix {

AppSettings::AppSettings(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
