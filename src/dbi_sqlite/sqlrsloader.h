#pragma once

namespace Gix {

class SQLiteQuery;

// Builds one value from the query's current row.
template <typename T>
class SqlRSLoader {
public:
    virtual ~SqlRSLoader() = default;
    virtual T load(SQLiteQuery& query) = 0;
};

} // namespace Gix
