/*
 * Gives a database backend its default behaviour: descriptive getters return member fields, the
 * getters of child interfaces return null, and property access and copying report an unsupported
 * feature. A backend overrides what it really offers. Callers have to allow for both kinds of
 * refusal, since a null result comes without an error on the status.
 */
#include "GixCore/dbi/gixabstractdbi.h"

#include "GixCore/dbi/gixdbitransaction.h"

#include "GixCore/dbi/gixdbiutils.h"

namespace Gix {

// Sets the factory id alone; the other fields the getters return are left for the subclass to
// fill.
GixAbstractDbi::GixAbstractDbi(const QString& factoryId)
    : factoryId(factoryId) {
}

GixAbstractDbi::~GixAbstractDbi() = default;

// Reports success because nothing is buffered at this level.
bool GixAbstractDbi::flush(GixOpStatus&) {
    return true;
}

QString GixAbstractDbi::getDbiId() const {
    return dbiId;
}

QString GixAbstractDbi::getFactoryId() const {
    return factoryId;
}

QSet<GixDbiFeature> GixAbstractDbi::getSupportedFeatures() const {
    return features;
}

QHash<QString, QString> GixAbstractDbi::getInitProperties() const {
    return initProperties;
}

QHash<QString, QString> GixAbstractDbi::getDbiMetaInfo(GixOpStatus&) {
    return metaInfo;
}

GixDataType GixAbstractDbi::getEntityTypeById(const GixDataId&) const {
    return GixDataTypes::Unknown;
}

GixDbiState GixAbstractDbi::getState() const {
    return state;
}

GixObjectDbi* GixAbstractDbi::getObjectDbi() {
    return nullptr;
}

GixSequenceDbi* GixAbstractDbi::getSequenceDbi() {
    return nullptr;
}

GixFeatureDbi* GixAbstractDbi::getFeatureDbi() {
    return nullptr;
}

GixMsaDbi* GixAbstractDbi::getMsaDbi() {
    return nullptr;
}

GixAssemblyDbi* GixAbstractDbi::getAssemblyDbi() {
    return nullptr;
}

GixAttributeDbi* GixAbstractDbi::getAttributeDbi() {
    return nullptr;
}

GixVariantDbi* GixAbstractDbi::getVariantDbi() {
    return nullptr;
}

FilterTableDbi* GixAbstractDbi::getFilterTableDbi() {
    return nullptr;
}

VariantRecordDbi* GixAbstractDbi::getVariantRecordDbi() {
    return nullptr;
}

GixCrossDatabaseReferenceDbi* GixAbstractDbi::getCrossDatabaseReferenceDbi() {
    return nullptr;
}

// The default comes back together with an error, so the status tells a refusal from a stored value
// that equals the default.
QString GixAbstractDbi::getProperty(const QString&, const QString& defaultValue, GixOpStatus& status) {
    GixDbiUtils::reportNotSupported(GixDbiFeatures::ReadProperties, this, status);
    return defaultValue;
}

void GixAbstractDbi::setProperty(const QString&, const QString&, GixOpStatus& status) {
    GixDbiUtils::reportNotSupported(GixDbiFeatures::WriteProperties, this, status);
}

// Null here means no transaction was opened, and the status stays untouched, so callers must test
// the pointer.
std::unique_ptr<GixDbiTransaction> GixAbstractDbi::startTransaction(GixOpStatus&) {
    return nullptr;
}

void GixAbstractDbi::copyTo(const QString&, GixOpStatus& status) {
    GixDbiUtils::reportNotSupported(GixDbiFeatures::CopyDatabase, this, status);
}

} // namespace Gix
