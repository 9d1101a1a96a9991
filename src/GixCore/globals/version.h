#pragma once

#include <QString>

namespace Gix {

class Version {
public:
    // The program's version, parsed from "0.1.0".
    static Version appVersion();
    static QString appVersionText();

    // Reads up to three dot-separated numbers from the start of `text`. A number
    // is stored only when a non-digit follows it, so "0.1.0" yields 0, 1 and
    // the default patch 0; the rest of the text from where the scan stopped
    // is the suffix.
    static Version parseVersion(const QString& text);

    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const;
    bool operator<(const Version& other) const;
    bool operator>(const Version& other) const;
    bool operator<=(const Version& other) const;
    bool operator>=(const Version& other) const;

    int major = 0;
    int minor = 0;
    int patch = 0;
    bool debug = false;
    QString text = QStringLiteral("unknown");
    QString suffix;
    bool isDevVersion = false;
};

} // namespace Gix
