#pragma once

#include <QFile>

#include "GixPrivate/logcache.h"

namespace Gix {

// The log cache that also echoes every message, as its bare text, to the
// console and to a file when asked to.
class LogCacheExt : public LogCache {
    Q_OBJECT
public:
    // Console output when TRELK_PRINT_TO_CONSOLE is exactly "true" or "1";
    // file output to the file TRELK_PRINT_TO_FILE names, truncated. A file
    // that cannot be opened leaves file output off, silently.
    void setupFromEnvironment();

    void setConsoleOutput(bool enabled) { printToConsole = enabled; }
    bool isConsoleOutputEnabled() const { return printToConsole; }

    // With a path: (re)opens that file write-only and truncated and returns
    // whether that worked. With an empty path: closes the file, succeeds.
    bool setFileOutput(const QString& path);
    bool isFileOutputEnabled() const { return printToFile; }

public Q_SLOTS:
    void sl_onMessage(const Gix::LogMessage& message) override;

private:
    bool printToConsole = false;
    bool printToFile = false;
    QFile file;
};

} // namespace Gix
