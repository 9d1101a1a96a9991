#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Gix {

class IOAdapter;

// Ends the run with a crash the fuzzer records: a broken promise of the code
// under test is as much a finding as a sanitizer report.
[[noreturn]] void fuzzFailure(const char* condition, const QString& detail, const char* file, int line);

#define FUZZ_CHECK(condition, detail)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ::Gix::fuzzFailure(#condition, (detail), __FILE__, __LINE__);                                              \
        }                                                                                                              \
    } while (false)

// The process-wide setup every target needs, done once: the adapter
// registry published in the application context, and a recovery check
// logged by the code under test turned into a failure, since input alone
// must never reach a condition that "must not occur".
void initFuzzContext();

// A path in a scratch directory that lives as long as the process, on a
// memory file system when there is one: targets read their input through
// the real file adapters.
QString scratchPath(const QString& fileName);

// Writes the bytes to the path, replacing the file; false when it cannot.
bool writeScratchFile(const QString& path, const char* data, qint64 size);
inline bool writeScratchFile(const QString& path, const QByteArray& data) {
    return writeScratchFile(path, data.constData(), data.size());
}

QByteArray fileBytes(const QString& path);

// The bytes as a scratch file of that name, opened through the registry as
// the readers get their files. Never null: a file that cannot be written or
// opened ends the run. A successful open sets no status, so callers start
// their own.
std::unique_ptr<IOAdapter> openScratchInput(const QString& fileName, const QByteArray& bytes);

// Whether a file of these bytes is read as gzip whatever its name, as one
// starting with a gzip member is. The plain-text targets leave such inputs
// to the gzip targets: their models read the bytes as text.
inline bool startsAsGzip(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayView("\x1f\x8b", 2));
}

// A byte array over the fuzzer's input, for messages and comparisons.
inline QByteArray inputBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

} // namespace Gix
