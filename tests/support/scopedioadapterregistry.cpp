#include "support/scopedioadapterregistry.h"

#include "GixPrivate/appcontextimpl.h"

namespace Gix {

ScopedIOAdapterRegistry::ScopedIOAdapterRegistry() {
    AppContextImpl::getApplicationContext()->setIOAdapterRegistry(&ioAdapterRegistry);
}

ScopedIOAdapterRegistry::~ScopedIOAdapterRegistry() {
    AppContextImpl::getApplicationContext()->setIOAdapterRegistry(nullptr);
}

QString testDataPath(const QString& relativePath) {
    return QStringLiteral(MORV_TEST_DATA_DIR "/") + relativePath;
}

} // namespace Gix
