/*
 * Gives the fuzz targets their shared surroundings: one application context, one scratch directory
 * and a way to turn input bytes into an open file adapter. The directory and the registry are
 * function-local statics, made on first use and kept for the whole process. initFuzzContext
 * publishes the registry, so it has to run before openScratchInput, which opens its file through
 * that registry.
 */
#include "support/fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logmessage.h"
#include "GixCore/globals/logserver.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/io/ioadapterregistry.h"
#include "GixCore/util/ioadapterutils.h"
#include "GixPrivate/appcontextimpl.h"

namespace Gix {

namespace {

const QString kRecoveryCheckPrefix = QStringLiteral("Trying to recover from error: ");

// The static owner removes the directory at a normal exit. std::abort runs no destructors, so
// after a failed check the files of the failing input stay on disk.
QString scratchRoot() {
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QString base = QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/morv-fuzz-XXXXXX"));
        if (!made->isValid()) {
            std::fprintf(stderr, "Cannot create a scratch directory in %s\n", qPrintable(base));
            std::abort();
        }
        return made;
    }();
    return dir->path();
}

} // namespace

void fuzzFailure(const char* condition, const QString& detail, const char* file, int line) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n  at %s:%d\n  %s\n", condition, file, line, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

void initFuzzContext() {
    static const bool initialized = [] {
        // Owned by the process: published in the context until exit.
        static IOAdapterRegistry registry;
        AppContextImpl::getApplicationContext()->setIOAdapterRegistry(&registry);
        // Connected inside the static initializer, so it happens once; a connection for each input
        // would pile up handlers for the same message.
        QObject::connect(LogServer::instance(), &LogServer::si_message, [](const LogMessage& message) {
            if (message.text.startsWith(kRecoveryCheckPrefix)) {
                fuzzFailure("no recovery check", message.text, __FILE__, __LINE__);
            }
        });
        return true;
    }();
    Q_UNUSED(initialized);
}

QString scratchPath(const QString& fileName) {
    return scratchRoot() + QLatin1Char('/') + fileName;
}

bool writeScratchFile(const QString& path, const char* data, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // Opening with Truncate has already left an empty file, so zero bytes need no write and data
    // may then be null. A short write counts as a failure.
    return size == 0 || file.write(data, size) == size;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<IOAdapter> openScratchInput(const QString& fileName, const QByteArray& bytes) {
    const QString path = scratchPath(fileName);
    FUZZ_CHECK(writeScratchFile(path, bytes), path);
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
    FUZZ_CHECK(adapter != nullptr, os.getError());
    return adapter;
}

} // namespace Gix
