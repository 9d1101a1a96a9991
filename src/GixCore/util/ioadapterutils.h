#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "GixCore/globals/gurl.h"
#include "GixCore/io/iomode.h"
#include "GixCore/util/terminatorsets.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

class IOAdapterUtils {
public:
    // By the URL's kind and whether its file name ends in ".gz" (case-sensitive).
    // openAdapter reads a regular file of gzip content as gzip whatever its name.
    static QString adapterIdForUrl(const GUrl& url);

    // An open adapter owned by the caller, or null with an error naming the
    // URL: "No such file: %1" for a local file to read that is not there,
    // "%1 is a directory" for a directory, the adapter's reason for one that
    // exists but cannot be read, and
    // "Failed to detect IO adapter for %1" for anything else no adapter opens.
    static IOAdapter* openAdapter(const GUrl& url, GixOpStatus& os, IOMode mode = IOMode::Read);

    // Up to `size` bytes from the start of the file; empty when it cannot be read.
    static QByteArray readFileHeader(const GUrl& url, int size);

    // The bytes no text file holds: control codes other than white space,
    // and DEL. Bytes from 0x80 up are left out, as text in an 8-bit encoding.
    static const TerminatorSet& binaryDataBytes();
    static bool holdsBinaryData(const char* data, qint64 length);

    // What some editors write at the start of a UTF-8 file. It is no part of
    // the file's first line.
    static constexpr QByteArrayView kUtf8ByteOrderMark{"\xEF\xBB\xBF"};
    // Reads past a UTF-8 byte order mark at the adapter's position, which
    // should be the start of the input; reads nothing when there is none.
    static void skipUtf8ByteOrderMark(IOAdapter* adapter);

    // Sets "<url>, line <lineNumber>: <message>" on the status, unless the
    // input read on runs into a read error: a line of garbage from damaged
    // compressed data gets the damage reported instead. Reads ahead, so the
    // adapter's position is lost. A read error met before the call is the
    // caller's to report: the line's message stands then.
    static void setLineError(IOAdapter* adapter, qint64 lineNumber, const QString& message, GixOpStatus& os);

    // Once parsing has failed, puts a read error found by reading on in place
    // of the status's error, for the reason setLineError gives. Leaves the
    // status alone when it holds no error or the adapter had failed already.
    static void preferReadError(IOAdapter* adapter, GixOpStatus& os);
};

} // namespace Gix
