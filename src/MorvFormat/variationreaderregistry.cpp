/*
 * Maps display names to owned readers; registerBuiltInReaders() fills the registry that the
 * application context holds, not one of its own, so that registry has to exist first.
 */
#include "MorvFormat/variationreaderregistry.h"

#include <QCoreApplication>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvFormat/delimiteddatavariationreader.h"

namespace Gix {

VariationReaderRegistry::VariationReaderRegistry() = default;

VariationReaderRegistry::~VariationReaderRegistry() {
    qDeleteAll(readers);
}

void VariationReaderRegistry::registerReader(const QString& name, VariationReader* reader) {
    // QMap::insert() would overwrite the pointer already stored and leak that reader, so the
    // newcomer is deleted instead.
    if (readers.contains(name)) {
        delete reader;
        return;
    }
    readers.insert(name, reader);
}

VariationReader* VariationReaderRegistry::getReader(const QString& name) const {
    return readers.value(name, nullptr);
}

QStringList VariationReaderRegistry::readerNames() const {
    return readers.keys();
}

void VariationReaderRegistry::registerBuiltInReaders() {
    VariationReaderRegistry* registry = AppContext::instance->getVariationReaderRegistry();
    RECOVERY_CHECK(registry != nullptr, QStringLiteral("VariationReader registry is NULL"), );
    // The key is the translated name: getReader() finds the reader only when its caller translates
    // the constant the same way.
    registry->registerReader(QCoreApplication::translate("", kSimpleSnpFormat),
                             DelimitedDataVariationReader::createSimpleSnpReader().release());
    registry->registerReader(QCoreApplication::translate("", kVcf4Format),
                             DelimitedDataVariationReader::createVcf4Reader().release());
}

} // namespace Gix
