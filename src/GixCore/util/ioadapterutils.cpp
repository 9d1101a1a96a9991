#include "GixCore/util/ioadapterutils.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/io/ioadapterfactory.h"
#include "GixCore/io/ioadapterids.h"
#include "GixCore/io/ioadapterregistry.h"
#include "GixCore/io/localfileadapter.h"
#include "GixCore/io/zlibadapter.h"

namespace Gix {

namespace {

QString detectionError(const GUrl& url) {
    return QCoreApplication::translate("L10N", "Failed to detect IO adapter for %1").arg(url.getURLString());
}

// The adapters can tell only that they found no way to read a file; that it
// is not there at all is what the user needs to hear.
bool isMissingLocalFile(const GUrl& url, IOMode mode) {
    return mode == IOMode::Read && url.isLocalFile() && !url.isEmpty() && !QFileInfo::exists(url.getURLString());
}

// A stream has no name to tell gzip by: its first bytes tell it, and are
// read again by the reader.
bool startsWithGzipMember(IOAdapter* adapter) {
    constexpr QByteArrayView kGzipMagic("\x1f\x8b", 2);
    char head[kGzipMagic.size()];
    const qint64 read = adapter->readBlock(head, kGzipMagic.size());
    if (read > 0) {
        adapter->skip(-read);
    }
    return QByteArrayView(head, qMax<qint64>(read, 0)) == kGzipMagic;
}

} // namespace

QString IOAdapterUtils::adapterIdForUrl(const GUrl& url) {
    if (url.getType() == GUrlType::VirtualFile) {
        return QLatin1String(IOAdapterIds::MemoryBuffer);
    }
    const bool gzipped = url.lastFileSuffix() == QLatin1String("gz");
    if (url.getType() == GUrlType::Http) {
        return QLatin1String(gzipped ? IOAdapterIds::HttpFileGzip : IOAdapterIds::HttpFile);
    }
    return QLatin1String(gzipped ? IOAdapterIds::LocalFileGzip : IOAdapterIds::LocalFile);
}

IOAdapter* IOAdapterUtils::openAdapter(const GUrl& url, GixOpStatus& os, IOMode mode) {
    if (isMissingLocalFile(url, mode)) {
        os.setError(QCoreApplication::translate("L10N", "No such file: %1").arg(url.getURLString()));
        return nullptr;
    }
    IOAdapterRegistry* registry = AppContext::instance->getIOAdapterRegistry();
    IOAdapterFactory* factory = registry == nullptr ? nullptr : registry->factoryById(adapterIdForUrl(url));
    if (factory == nullptr) {
        os.setError(detectionError(url));
        return nullptr;
    }
    std::unique_ptr<IOAdapter> adapter(factory->createAdapter());
    RECOVERY_CHECK(adapter != nullptr, QStringLiteral("IO adapter is NULL!"), nullptr);
    if (!adapter->open(url, mode)) {
        os.setError(adapter->hasReadError() ? adapter->getReadError() : detectionError(url));
        return nullptr;
    }
    auto* local = qobject_cast<LocalFileAdapter*>(adapter.get());
    if (mode == IOMode::Read && local != nullptr && local->isStream() && startsWithGzipMember(local)) {
        adapter.release();
        auto zlib = std::make_unique<ZlibAdapter>(local);
        if (!zlib->openOverInner()) {
            os.setError(detectionError(url));
            return nullptr;
        }
        return zlib.release();
    }
    return adapter.release();
}

QByteArray IOAdapterUtils::readFileHeader(const GUrl& url, int size) {
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(openAdapter(url, os));
    if (adapter == nullptr) {
        return QByteArray();
    }
    QByteArray header(size, Qt::Uninitialized);
    const qint64 read = adapter->readBlock(header.data(), size);
    header.resize(static_cast<int>(qMax<qint64>(0, read)));
    return header;
}

const TerminatorSet& IOAdapterUtils::binaryDataBytes() {
    static const TerminatorSet set = [] {
        constexpr unsigned char kDelete = 0x7f;
        TerminatorSet result;
        for (unsigned char byte = 0; byte < ' '; byte++) {
            result.set(byte);
        }
        result &= ~TerminatorSets::whitespace();
        result.set(kDelete);
        return result;
    }();
    return set;
}

bool IOAdapterUtils::holdsBinaryData(const char* data, qint64 length) {
    const TerminatorSet& binary = binaryDataBytes();
    return std::any_of(data, data + length, [&binary](char c) { return binary.test(static_cast<unsigned char>(c)); });
}

void IOAdapterUtils::skipUtf8ByteOrderMark(IOAdapter* adapter) {
    char start[kUtf8ByteOrderMark.size()];
    const qint64 read = adapter->readBlock(start, kUtf8ByteOrderMark.size());
    if (read == kUtf8ByteOrderMark.size() && QByteArrayView(start, read) == kUtf8ByteOrderMark) {
        return;
    }
    if (read > 0) {
        adapter->skip(-read);
    }
}

void IOAdapterUtils::setLineError(IOAdapter* adapter, qint64 lineNumber, const QString& message, GixOpStatus& os) {
    os.setError(QCoreApplication::translate("Format10N", "%1, line %2: %3")
                    .arg(adapter->urlText())
                    .arg(lineNumber)
                    .arg(message));
    preferReadError(adapter, os);
}

void IOAdapterUtils::preferReadError(IOAdapter* adapter, GixOpStatus& os) {
    if (os.hasError() && !adapter->hasReadError() && adapter->readErrorAhead()) {
        os.setError(adapter->getReadError());
    }
}

} // namespace Gix
