#include "GixCore/util/ioadapterutils.h"

#include <QCoreApplication>
#include <QFile>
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
#include "GixCore/util/inputfilecheck.h"

namespace Gix {

namespace {

QString detectionError(const GUrl& url) {
    return QCoreApplication::translate("L10N", "Failed to detect IO adapter for %1").arg(url.getURLString());
}

// The two bytes every gzip member, BGZF's blocks included, starts with.
constexpr char kGzipMagic[] = {'\x1f', '\x8b'};

// A regular file to read whose name lacks ".gz" but whose content is
// gzip: read as the compressed file it is, not as binary text. Only a
// regular file is looked at, as a look would take the start of a stream.
bool holdsGzipUnderAnotherName(const GUrl& url, IOMode mode) {
    if (mode != IOMode::Read || !url.isLocalFile() || !QFileInfo(url.getURLString()).isFile()) {
        return false;
    }
    QFile file(url.getURLString());
    char start[sizeof(kGzipMagic)] = {};
    return file.open(QIODevice::ReadOnly) && file.read(start, sizeof(start)) == qint64(sizeof(start)) &&
           std::equal(std::begin(start), std::end(start), std::begin(kGzipMagic));
}

// A stream has no name to tell gzip by: its first bytes tell it, and are
// read again by the reader.
bool startsWithGzipMember(IOAdapter* adapter) {
    char head[sizeof(kGzipMagic)] = {};
    const qint64 read = adapter->readBlock(head, sizeof(head));
    if (read > 0) {
        adapter->skip(-read);
    }
    return read == qint64(sizeof(head)) && std::equal(std::begin(head), std::end(head), std::begin(kGzipMagic));
}

} // namespace

QString IOAdapterUtils::adapterIdForUrl(const GUrl& url) {
    // Comes before the suffix test: a virtual file gets the memory buffer even if its name ends in
    // ".gz".
    if (url.getType() == GUrlType::VirtualFile) {
        return QLatin1String(IOAdapterIds::MemoryBuffer);
    }
    const bool gzipped = url.lastFileSuffix() == QLatin1String("gz");
    if (url.getType() == GUrlType::Http) {
        return QLatin1String(gzipped ? IOAdapterIds::HttpFileGzip : IOAdapterIds::HttpFile);
    }
    return QLatin1String(gzipped ? IOAdapterIds::LocalFileGzip : IOAdapterIds::LocalFile);
}

// The adapters can tell only that they found no way to read a file; that it
// is not there at all, or is a directory, is what the user needs to hear.
IOAdapter* IOAdapterUtils::openAdapter(const GUrl& url, GixOpStatus& os, IOMode mode) {
    if (mode == IOMode::Read && url.isLocalFile() && !url.isEmpty() &&
        !InputFileCheck::isReadable(url.getURLString(), os)) {
        return nullptr;
    }
    IOAdapterRegistry* registry = AppContext::instance->getIOAdapterRegistry();
    const QString adapterId = holdsGzipUnderAnotherName(url, mode) ? QLatin1String(IOAdapterIds::LocalFileGzip)
                                                                   : adapterIdForUrl(url);
    IOAdapterFactory* factory = registry == nullptr ? nullptr : registry->factoryById(adapterId);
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
    // Errors set on this local status are dropped, so the caller cannot tell an unreadable file
    // from an empty one.
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(openAdapter(url, os));
    if (adapter == nullptr) {
        return QByteArray();
    }
    QByteArray header(size, Qt::Uninitialized);
    const qint64 read = adapter->readBlock(header.data(), size);
    // Cuts off the uninitialised rest: 42 bytes read with a size of 100 leave 42, and a negative
    // count leaves none.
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
        // Takes TAB, LF, VT, FF and CR out of 0x00 to 0x1F, which leaves 27 bytes; DEL makes 28.
        result &= ~TerminatorSets::whitespace();
        result.set(kDelete);
        return result;
    }();
    return set;
}

bool IOAdapterUtils::holdsBinaryData(const char* data, qint64 length) {
    const TerminatorSet& binary = binaryDataBytes();
    // Without the cast, a byte such as 0xE9 would be negative where char is signed and turn into a
    // huge index, for which test() throws.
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
    // Must follow setError, as preferReadError does nothing on a status without an error.
    preferReadError(adapter, os);
}

void IOAdapterUtils::preferReadError(IOAdapter* adapter, GixOpStatus& os) {
    // The look ahead stands last because it moves the adapter on; the cheaper tests first rule out
    // the cases with nothing to replace.
    if (os.hasError() && !adapter->hasReadError() && adapter->readErrorAhead()) {
        os.setError(adapter->getReadError());
    }
}

} // namespace Gix
