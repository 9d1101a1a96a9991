#pragma once

#include <QByteArray>

namespace Gix {

// Console text passes through here on its way out. Platforms with a separate
// console code page convert local 8-bit text to it; this platform's console
// takes local 8-bit text as it is.
class ConsoleCodePage {
public:
    static void convertFromLocal8Bit(QByteArray& text);
};

} // namespace Gix
