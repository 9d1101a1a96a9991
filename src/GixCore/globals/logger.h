#pragma once

#include <QString>
#include <QStringList>

#include "GixCore/globals/logmessage.h"

namespace Gix {

// A named log category. Every message of every level is passed on: there is
// no level filter anywhere.
class Logger {
public:
    explicit Logger(const QString& category);

    void message(LogLevel level, const QString& text) const;

    void trace(const QString& text) const { message(LogLevel::TRACE, text); }
    void details(const QString& text) const { message(LogLevel::DETAILS, text); }
    void info(const QString& text) const { message(LogLevel::INFO, text); }
    void error(const QString& text) const { message(LogLevel::ERROR, text); }

    const QStringList& getCategories() const { return categories; }

private:
    QStringList categories;
};

} // namespace Gix
