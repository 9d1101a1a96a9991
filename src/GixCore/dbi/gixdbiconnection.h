#pragma once

namespace Gix {

class GixDbi;
class GixDbiRef;
class GixOpStatus;

// A handle on a database of the application's pool. Each live copy counts
// as one user; the database stays open exactly while a connection to it
// exists. Copies and closes have no status of their own to report on: their
// pool errors are logged.
class GixDbiConnection {
public:
    GixDbiConnection() = default;
    // Opens through the pool; on failure `dbi` stays null and the error is
    // on `status`.
    GixDbiConnection(const GixDbiRef& ref, bool create, GixOpStatus& status);
    GixDbiConnection(const GixDbiRef& ref, GixOpStatus& status);
    GixDbiConnection(const GixDbiConnection& other);
    GixDbiConnection& operator=(const GixDbiConnection& other);
    ~GixDbiConnection();

    // Releases this user of the database; `dbi` becomes null.
    void close();

    bool isOpen() const { return dbi != nullptr; }

    // The pooled database, or null. Read it, never assign it: the pool counts
    // on each connection releasing what it acquired.
    GixDbi* dbi = nullptr;
};

} // namespace Gix
