/*
 * Publishes an adapter registry in the application context and offers helpers for test files, of
 * which writeThroughAdapter() relies on that registry.
 */
#include "support/scopedioadapterregistry.h"

#include <QFile>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixPrivate/appcontextimpl.h"

namespace Gix {

ScopedIOAdapterRegistry::ScopedIOAdapterRegistry() {
    AppContextImpl::getApplicationContext()->setIOAdapterRegistry(&ioAdapterRegistry);
}

ScopedIOAdapterRegistry::~ScopedIOAdapterRegistry() {
    // The context holds a plain pointer, which must be cleared before the member goes.
    AppContextImpl::getApplicationContext()->setIOAdapterRegistry(nullptr);
}

QString testDataPath(const QString& relativePath) {
    return QStringLiteral(MORV_TEST_DATA_DIR "/") + relativePath;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeThroughAdapter(const QString& path, const QByteArray& content) {
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
    // Empty content skips the write but still opens the adapter for writing. A short write counts
    // as a failure.
    if (writer == nullptr || (!content.isEmpty() && writer->writeBlock(content.constData(), content.size()) != content.size())) {
        return QString();
    }
    return path;
}

} // namespace Gix
