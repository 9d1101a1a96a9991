/*
 * Escapes text character by character. The backslash is doubled too, so a backslash followed by
 * the letter t in a path stays distinct from a real tab.
 */
#include "cli/tsvfield.h"

namespace Gix {

QString tsvField(const QString& text) {
    QString field;
    field.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            field += QLatin1String("\\\\");
            break;
        case '\t':
            field += QLatin1String("\\t");
            break;
        case '\n':
            field += QLatin1String("\\n");
            break;
        case '\r':
            field += QLatin1String("\\r");
            break;
        default:
            field += c;
        }
    }
    return field;
}

} // namespace Gix
