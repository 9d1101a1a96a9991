#pragma once

#include <QCoreApplication>

namespace Gix {

// The translation context of the SQLite storage's user-visible texts.
class SQLiteL10N {
    Q_DECLARE_TR_FUNCTIONS(SQLiteL10N)
};

} // namespace Gix
