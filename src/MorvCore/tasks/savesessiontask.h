#pragma once

#include <QString>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/task.h"

namespace Gix {

// Saves a copy of the open session's database under another name. A
// session is stored as it changes; this is the copy a user expects from
// Save. The copy names the same genome database. It replaces an existing
// file only once it is complete, and never replaces the open session's own
// files.
class SaveSessionTask : public Task {
    Q_OBJECT
public:
    explicit SaveSessionTask(const QString& targetUrl);

    // Takes the context's session database, so that a session closed
    // meanwhile is still copied whole.
    void prepare() override;
    void run() override;

private:
    QString targetUrl;
    GixDbiConnection sessionConnection;
    // The genome database the session has open, found perhaps by its
    // relative path.
    QString genomePath;
};

} // namespace Gix
