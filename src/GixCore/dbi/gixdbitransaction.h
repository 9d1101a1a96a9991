#pragma once

namespace Gix {

// Holds a group of writes to one database together: they are stored when
// the object is destroyed, or, when the status it was started with then
// carries an error or a cancel, none of them is. Made by
// GixDbi::startTransaction; destroy it on the thread that made it.
class GixDbiTransaction {
public:
    virtual ~GixDbiTransaction();

    GixDbiTransaction(const GixDbiTransaction&) = delete;
    GixDbiTransaction& operator=(const GixDbiTransaction&) = delete;

protected:
    GixDbiTransaction() = default;
};

} // namespace Gix
