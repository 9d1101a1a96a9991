#pragma once

#include <QString>

namespace Gix {

// A field of a tab-separated line: a tab, a line break or a backslash in
// it (a path may hold any) is written as a backslash sequence (\t, \n,
// \r, \\), so that a line stays one record.
QString tsvField(const QString& text);

} // namespace Gix
