#pragma once

#include <QByteArray>
#include <QString>

#include "GixCore/globals/gurl.h"
#include "GixCore/io/iomode.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

class IOAdapterUtils {
public:
    // By the URL's kind and whether its file name ends in ".gz" (case-sensitive).
    static QString adapterIdForUrl(const GUrl& url);

    // An open adapter owned by the caller, or null with
    // "Failed to detect IO adapter for %1" on the status; a file that exists
    // but cannot be read gets the adapter's reason instead.
    static IOAdapter* openAdapter(const GUrl& url, GixOpStatus& os, IOMode mode = IOMode::Read);

    // Up to `size` bytes from the start of the file; empty when it cannot be read.
    static QByteArray readFileHeader(const GUrl& url, int size);
};

} // namespace Gix
