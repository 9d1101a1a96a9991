#pragma once

#include "GixCore/globals/logger.h"

// The nine log categories. Each translation unit that includes this header
// gets its own instances; loggers of one name behave identically.
namespace Gix {

static const Logger algoLog(QStringLiteral("Algorithms"));
static const Logger consoleLog(QStringLiteral("Console"));
static const Logger coreLog(QStringLiteral("Core Services"));
static const Logger ioLog(QStringLiteral("Input/Output"));
static const Logger remoteServiceLog(QStringLiteral("Remote Service"));
static const Logger perfLog(QStringLiteral("Performance"));
static const Logger scriptLog(QStringLiteral("Scripts"));
static const Logger taskLog(QStringLiteral("Tasks"));
static const Logger uiLog(QStringLiteral("User Interface"));

} // namespace Gix
