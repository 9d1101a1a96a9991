#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace Gix {

// Guards the wizards' output files: a wizard replaces the file at its output
// path, and a path typed into an edit, unlike one picked in a save dialog,
// was never confirmed by the user.
class OverwriteQuestion {
    Q_DECLARE_TR_FUNCTIONS(OverwriteQuestion)
public:
    // True when nothing exists at `path`, when `path` is the one the user
    // already confirmed in a save dialog, or when the user answers Yes to the
    // question shown over `parent`. No means the file stays. A file the open
    // session uses, its own or its genome database, is never replaced, nor
    // one that another process (another Morv window) holds open: that is
    // reported in a message box, before any question, and gives false.
    static bool allowsReplacing(QWidget* parent, const QString& path, const QString& confirmedPath);
};

} // namespace Gix
