/*
 * Hands the optional parent to QObject, which then owns the settings.
 */
#include "GixCore/globals/settings.h"

namespace Gix {

Settings::Settings(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
