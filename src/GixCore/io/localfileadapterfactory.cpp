/*
 * Makes plain file adapters and tells whether a path exists. The factory lends itself to each
 * adapter for name and mode questions but keeps no pointer to what it creates.
 */
#include "GixCore/io/localfileadapterfactory.h"

#include <QFileInfo>

#include "GixCore/io/ioadapterids.h"
#include "GixCore/io/localfileadapter.h"

namespace Gix {

LocalFileAdapterFactory::LocalFileAdapterFactory(QObject* parent)
    : IOAdapterFactory(parent) {
}

IOAdapter* LocalFileAdapterFactory::createAdapter() {
    return new LocalFileAdapter(this);
}

QString LocalFileAdapterFactory::adapterId() const {
    return QLatin1String(IOAdapterIds::LocalFile);
}

QString LocalFileAdapterFactory::adapterName() const {
    return tr("Local file");
}

bool LocalFileAdapterFactory::supportsMode(IOMode mode) const {
    Q_UNUSED(mode);
    return true;
}

TriState LocalFileAdapterFactory::resourceExists(const GUrl& url) const {
    // A directory counts as existing too, so Yes does not promise that open() will succeed.
    return QFileInfo::exists(url.getURLString()) ? TriState::Yes : TriState::No;
}

} // namespace Gix
