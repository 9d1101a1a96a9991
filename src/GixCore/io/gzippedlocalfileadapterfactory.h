/*
 * Declares the local file factory variant whose adapters compress and decompress gzip data, under
 * its own id and name.
 */
#pragma once

#include "GixCore/io/localfileadapterfactory.h"

namespace Gix {

class GzippedLocalFileAdapterFactory : public LocalFileAdapterFactory {
    Q_OBJECT
public:
    explicit GzippedLocalFileAdapterFactory(QObject* parent = nullptr);

    IOAdapter* createAdapter() override;
    QString adapterId() const override;
    QString adapterName() const override;
};

} // namespace Gix
