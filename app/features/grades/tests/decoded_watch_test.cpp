/*
 * Checks how a decoded watch treats repeated lists and errors. Rows are fed by hand through a
 * stream controller, decoded by a coroutine and counted at the listener. An equal list is dropped
 * while the last delivery was good, but must come through again once an error lies in between.
 */
#include "app/features/grades/data/decoded_watch.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvantik {
namespace {

// One row per number; a negative number does not decode.
SqlRows rowsOf(const QList<qint64>& numbers)
{
    auto columns = std::make_shared<const SqlColumns>(QStringList{QStringLiteral("n")});
    SqlRows rows;
    for (qint64 n : numbers) {
        rows.append(SqlRow(columns, {n}));
    }
    return rows;
}

// Takes the rows by value, so the coroutine owns them for as long as it runs. One negative number
// fails the whole list; the numbers read before it are not delivered.
QCoro::Task<QList<qint64>> decodeNumbers(SqlRows rows)
{
    QList<qint64> numbers;
    for (const SqlRow& row : rows) {
        const qint64 n = row.integer(QStringLiteral("n"));
        if (n < 0) {
            throw std::runtime_error("undecodable row");
        }
        numbers.append(n);
    }
    co_return numbers;
}

struct Delivery
{
    QList<QList<qint64>> lists;
    int errors = 0;
};

TEST(DecodedWatchTest, AListEqualToTheLastGoodOneIsDeliveredAgainAfterAnError)
{
    struct Case
    {
        const char* name;
        bool errorFromSource;  // the query fails instead of the decode
    };
    for (const Case& c : {Case{"decode error", false}, Case{"query error", true}}) {
        SCOPED_TRACE(c.name);
        StreamController<SqlRows> source;
        Delivery seen;
        Subscription subscription = decodedWatch<QList<qint64>>(source.stream(), decodeNumbers, true)
                                        .listen([&](const QList<qint64>& list) { seen.lists.append(list); },
                                                [&](std::exception_ptr) { ++seen.errors; });
        source.add(rowsOf({1, 2}));
        // The repeat must not be delivered, so the list count stays at 1 here and reaches 2 only
        // after the error.
        source.add(rowsOf({1, 2}));
        ASSERT_TRUE(test::waitUntil([&] { return seen.lists.size() == 1; }));
        if (c.errorFromSource) {
            source.addError(std::make_exception_ptr(std::runtime_error("query failed")));
        } else {
            source.add(rowsOf({1, -1}));
        }
        ASSERT_TRUE(test::waitUntil([&] { return seen.errors == 1; }));
        // Equal to the last good list, yet needed: without it a listener that switched to an error
        // display would never leave it.
        source.add(rowsOf({1, 2}));
        ASSERT_TRUE(test::waitUntil([&] { return seen.lists.size() == 2; }));
        EXPECT_EQ(seen.lists.last(), (QList<qint64>{1, 2}));
    }
}

}  // namespace
}  // namespace sorvantik
