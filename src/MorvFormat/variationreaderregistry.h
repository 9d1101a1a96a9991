#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

namespace Gix {

class VariationReader;

// The SNP readers by display name, sorted; owns them. Filled at start-up
// before any task runs and only read afterwards.
class VariationReaderRegistry : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSimpleSnpFormat = "Simple SNP format";
    static constexpr const char* kVcf4Format = "VCF4";

    VariationReaderRegistry();
    ~VariationReaderRegistry() override;

    // Takes ownership; a name already taken leaves the registry unchanged
    // and the reader is destroyed.
    void registerReader(const QString& name, VariationReader* reader);
    VariationReader* getReader(const QString& name) const;
    QStringList readerNames() const;

    // Registers "Simple SNP format" and "VCF4" into the registry of the
    // application context.
    static void registerBuiltInReaders();

private:
    QMap<QString, VariationReader*> readers;
};

} // namespace Gix
