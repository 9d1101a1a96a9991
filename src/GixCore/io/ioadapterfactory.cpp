/*
 * Hands the parent to QObject, which deletes the factory along with it.
 */
#include "GixCore/io/ioadapterfactory.h"

namespace Gix {

IOAdapterFactory::IOAdapterFactory(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
