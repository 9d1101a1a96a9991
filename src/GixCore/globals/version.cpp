/*
 * Splits a version text into three numbers and a suffix and orders versions by the numbers alone;
 * the comparisons all derive from one == and one <, so those two hold the whole rule.
 */
#include "GixCore/globals/version.h"

#include <tuple>

namespace Gix {

namespace {

// The build sets it from the version of the CMake project, its only source.
const char* const kAppVersionText = MORV_VERSION_TEXT;

} // namespace

QString Version::appVersionText() {
    return QString::fromLatin1(kAppVersionText);
}

Version Version::appVersion() {
    return parseVersion(appVersionText());
}

// The separator that ends the first or second number is consumed, while the one after the third
// stays in the suffix: "1.2.3-dev" gives the suffix "-dev", but "1.2-dev" gives "dev" with patch
// 0.
Version Version::parseVersion(const QString& text) {
    Version version;
    version.text = text;

    int* const numbers[] = {&version.major, &version.minor, &version.patch};
    int numbersStored = 0;
    QString digits;
    int position = 0;
    for (; position < text.length(); position++) {
        const QChar c = text.at(position);
        if (c.isDigit()) {
            digits.append(c);
            continue;
        }
        bool ok = false;
        const int number = digits.toInt(&ok);
        // Conversion fails on an empty run of digits, as at the x of "2.x", as well as on
        // overflow; numbers not reached keep their default 0.
        if (!ok) {
            break;
        }
        *numbers[numbersStored++] = number;
        if (numbersStored == 3) {
            break;
        }
        digits.clear();
    }
    // A number that ends the text counts as well: "1.2.3" has patch 3.
    if (position == text.length() && numbersStored < 3 && !digits.isEmpty()) {
        bool ok = false;
        const int number = digits.toInt(&ok);
        if (ok) {
            *numbers[numbersStored] = number;
        }
    }
    version.suffix = text.mid(position);
    version.isDevVersion = version.suffix.contains(QLatin1String("dev"));
    return version;
}

// Text and suffix do not count, so "1.2.3-dev" equals "1.2.3".
bool Version::operator==(const Version& other) const {
    return std::tie(major, minor, patch) == std::tie(other.major, other.minor, other.patch);
}

bool Version::operator!=(const Version& other) const {
    return !(*this == other);
}

bool Version::operator<(const Version& other) const {
    return std::tie(major, minor, patch) < std::tie(other.major, other.minor, other.patch);
}

bool Version::operator>(const Version& other) const {
    return other < *this;
}

bool Version::operator<=(const Version& other) const {
    return !(other < *this);
}

bool Version::operator>=(const Version& other) const {
    return !(*this < other);
}

} // namespace Gix
