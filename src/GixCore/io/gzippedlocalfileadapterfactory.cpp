/*
 * Makes gzip adapters by stacking a ZlibAdapter on a plain local file adapter; the rest is
 * inherited from the local file factory.
 */
#include "GixCore/io/gzippedlocalfileadapterfactory.h"

#include "GixCore/io/ioadapterids.h"
#include "GixCore/io/localfileadapter.h"
#include "GixCore/io/zlibadapter.h"

namespace Gix {

GzippedLocalFileAdapterFactory::GzippedLocalFileAdapterFactory(QObject* parent)
    : LocalFileAdapterFactory(parent) {
}

IOAdapter* GzippedLocalFileAdapterFactory::createAdapter() {
    // The inner adapter gets this factory, and ZlibAdapter takes it over from there.
    return new ZlibAdapter(new LocalFileAdapter(this));
}

QString GzippedLocalFileAdapterFactory::adapterId() const {
    return QLatin1String(IOAdapterIds::LocalFileGzip);
}

QString GzippedLocalFileAdapterFactory::adapterName() const {
    return tr("GZIP file");
}

} // namespace Gix
