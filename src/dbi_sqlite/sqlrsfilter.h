#pragma once

namespace Gix {

// Decides whether a loaded value is handed out by an SqlRSIterator.
template <typename T>
class SqlRSFilter {
public:
    virtual ~SqlRSFilter() = default;
    virtual bool filter(const T& value) = 0;
};

} // namespace Gix
