/*
 * Writes each log message to the outputs that are switched on, then hands it to the base class,
 * which keeps it in memory. The outputs are independent and can be switched while messages arrive.
 */
#include "GixPrivate/logcacheext.h"

#include <cstdio>

#include "GixCore/globals/consolecodepage.h"

namespace Gix {

namespace {

const char* const kConsoleVariable = "TRELK_PRINT_TO_CONSOLE";
const char* const kFileVariable = "TRELK_PRINT_TO_FILE";

} // namespace

void LogCacheExt::setupFromEnvironment() {
    const QString console = qEnvironmentVariable(kConsoleVariable);
    printToConsole = console == QLatin1String("true") || console == QLatin1String("1");
    const QString path = qEnvironmentVariable(kFileVariable);
    if (!path.isEmpty()) {
        setFileOutput(path);
    }
}

bool LogCacheExt::setFileOutput(const QString& path) {
    if (file.isOpen()) {
        file.close();
    }
    // Cleared first, so that after an empty path or a failed open sl_onMessage does not write to a
    // closed file.
    printToFile = false;
    if (path.isEmpty()) {
        return true;
    }
    file.setFileName(path);
    printToFile = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return printToFile;
}

void LogCacheExt::sl_onMessage(const LogMessage& message) {
    if (printToConsole) {
        QByteArray line = message.text.toLocal8Bit();
        // Only the console copy is converted; the file gets the local 8-bit text as it is.
        ConsoleCodePage::convertFromLocal8Bit(line);
        line.append('\n');
        // Flushed per line, like the file, so that a crash loses nothing.
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
        std::fflush(stdout);
    }
    if (printToFile) {
        file.write(message.text.toLocal8Bit());
        file.write("\n");
        file.flush();
    }
    LogCache::sl_onMessage(message);
}

} // namespace Gix
