#pragma once

namespace Gix {

// An identifier over a value of type T, valid or not by the subclass's rule.
template <typename T>
class AbstractId {
public:
    AbstractId() = default;
    explicit AbstractId(const T& id)
        : id(id) {
    }
    virtual ~AbstractId() = default;

    AbstractId(const AbstractId&) = default;
    AbstractId& operator=(const AbstractId&) = default;

    virtual bool isValid() const = 0;

    T id;
};

} // namespace Gix
