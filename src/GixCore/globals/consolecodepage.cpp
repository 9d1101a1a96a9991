#include "GixCore/globals/consolecodepage.h"

namespace Gix {

void ConsoleCodePage::convertFromLocal8Bit(QByteArray& text) {
    // The console here reads the locale's own encoding: nothing to convert.
    Q_UNUSED(text);
}

} // namespace Gix
