#pragma once

#include <QString>

namespace Gix {

class Version {
public:
    // The program's version: the version of the CMake project it was built
    // from ("0.1.0"), parsed.
    static Version appVersion();
    static QString appVersionText();

    // Reads up to three dot-separated numbers from the start of `text`, the
    // last one ended by a non-digit or by the end of the text: "1.2.3"
    // yields 1, 2 and 3, "2.x" yields 2 and the suffix "x". The rest of the
    // text from where the scan stopped is the suffix; a number that does not
    // fit an int ends the scan there.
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
