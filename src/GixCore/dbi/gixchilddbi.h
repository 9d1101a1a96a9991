#pragma once

namespace Gix {

class GixDbi;

// Base of every child interface of a database.
class GixChildDbi {
public:
    explicit GixChildDbi(GixDbi* rootDbi);
    virtual ~GixChildDbi();

    GixChildDbi(const GixChildDbi&) = delete;
    GixChildDbi& operator=(const GixChildDbi&) = delete;

    GixDbi* getRootDbi() const { return rootDbi; }

protected:
    // The database this interface belongs to; not owned.
    GixDbi* rootDbi;
};

} // namespace Gix
