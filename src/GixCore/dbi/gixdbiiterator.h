#pragma once

namespace Gix {

// A forward iterator over a result set. Whoever receives one owns it and
// deletes it when done.
template <typename T>
class GixDbiIterator {
public:
    virtual ~GixDbiIterator() = default;

    // True while another value can be taken.
    virtual bool hasNext() = 0;

    // The next value, advancing past it; once exhausted, the iterator's
    // default value (fixed when it was made, normally a default T).
    virtual T next() = 0;

    // The next value without advancing, or the default value when exhausted.
    virtual T peek() = 0;
};

} // namespace Gix
