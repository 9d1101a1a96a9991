/*
 * Declares the factory for uncompressed local files, which is also the base of the gzip one: that
 * overrides creation, id and name and inherits the rest.
 */
#pragma once

#include "GixCore/io/ioadapterfactory.h"

namespace Gix {

class LocalFileAdapterFactory : public IOAdapterFactory {
    Q_OBJECT
public:
    explicit LocalFileAdapterFactory(QObject* parent = nullptr);

    IOAdapter* createAdapter() override;
    QString adapterId() const override;
    QString adapterName() const override;
    bool supportsMode(IOMode mode) const override;
    TriState resourceExists(const GUrl& url) const override;
};

} // namespace Gix
