#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>

// The process's peak resident memory so far (VmHWM), what /usr/bin/time
// reports for the whole run, in MB; 0 when it cannot be read.
inline double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    // A /proc file has no size: atEnd() holds from the start, readAll() reads it.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        }
    }
    return 0;
}
