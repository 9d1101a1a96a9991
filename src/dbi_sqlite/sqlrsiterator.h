#pragma once

#include <memory>
#include <utility>

#include "GixCore/dbi/gixdbiiterator.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlrsfilter.h"
#include "dbi_sqlite/sqlrsloader.h"

namespace Gix {

// Streams the rows of a query as values, one row ahead of the caller: the
// first value is fetched on construction. Rows that the filter (if any)
// rejects are skipped. A failed step ends the iteration with the error on
// the query's status, which must outlive the iterator.
template <typename T>
class SqlRSIterator : public GixDbiIterator<T> {
public:
    SqlRSIterator(std::unique_ptr<SQLiteQuery> query, std::unique_ptr<SqlRSLoader<T>> loader,
                  std::unique_ptr<SqlRSFilter<T>> filter, const T& defaultValue)
        : query(std::move(query)), loader(std::move(loader)), filter(std::move(filter)), defaultValue(defaultValue) {
        fetchNext();
    }

    bool hasNext() override { return !ended; }

    T next() override {
        if (ended) {
            return defaultValue;
        }
        T current = std::move(nextValue);
        fetchNext();
        return current;
    }

    T peek() override { return ended ? defaultValue : nextValue; }

private:
    void fetchNext() {
        while (query->step()) {
            T value = loader->load(*query);
            if (filter == nullptr || filter->filter(value)) {
                nextValue = std::move(value);
                return;
            }
        }
        ended = true;
        nextValue = defaultValue;
    }

    std::unique_ptr<SQLiteQuery> query;
    std::unique_ptr<SqlRSLoader<T>> loader;
    std::unique_ptr<SqlRSFilter<T>> filter;
    T defaultValue;
    T nextValue;
    bool ended = false;
};

} // namespace Gix
