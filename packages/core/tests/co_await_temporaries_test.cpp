// The co_await rule of docs/ARCHITECTURE.md, proven on every run: GCC 12 destroys some temporaries
// of a suspending co_await expression twice, so the forms the rule calls safe are counted here. Each
// case constructs and destroys values that record themselves; a case is sound when every value made
// was destroyed exactly once. The unsafe forms are not run (their double destruction is undefined
// behaviour); scripts/check_layers.sh refuses them in the code.
#include "tests/support/wait_for.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <vector>

namespace sorvantik {
namespace {

struct Ledger
{
    std::set<const void*> live;
    int made = 0;
    int destroyedTwice = 0;
};

Ledger& ledger()
{
    static Ledger instance;
    return instance;
}

// A class with constructors whose every instance is known to the ledger.
class Counted
{
public:
    Counted(int value)  // NOLINT: implicit, for the braced form
        : m_value(value)
    {
        enter();
    }
    Counted(const Counted& other)
        : m_value(other.m_value)
    {
        enter();
    }
    Counted(Counted&& other) noexcept
        : m_value(other.m_value)
    {
        enter();
    }
    Counted& operator=(const Counted&) = default;
    ~Counted()
    {
        if (ledger().live.erase(this) == 0) {
            ++ledger().destroyedTwice;
        }
    }
    int value() const { return m_value; }

private:
    void enter()
    {
        ledger().live.insert(this);
        ++ledger().made;
    }
    int m_value;
};

// An aggregate holding a counted value: the form that must be named before the co_await.
struct CountedRow
{
    Counted first;
    int second = 0;
};

// Every callee suspends once, so the awaiting expression is resumed from the event loop.
QCoro::Task<int> takeByValue(Counted value)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return value.value();
}

QCoro::Task<int> takeByReference(const Counted& value)
{
    const int seen = value.value();
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return seen;
}

QCoro::Task<int> takeRow(CountedRow row)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return row.first.value() + row.second;
}

QCoro::Task<int> takeFunction(std::function<int()> function)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return function();
}

QCoro::Task<int> takeText(QString text)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return int(text.size());
}

// The safe forms: awaited in the call's own expression.
QCoro::Task<int> namedArgument()
{
    const Counted value(1);
    co_return co_await takeByValue(value);
}

QCoro::Task<int> classTemporaryByValue()
{
    co_return co_await takeByValue(Counted(2));
}

QCoro::Task<int> classTemporaryByReference()
{
    co_return co_await takeByReference(Counted(3));
}

QCoro::Task<int> bracedClassTemporary()
{
    co_return co_await takeByValue({4});
}

QCoro::Task<int> lambdaCapturingByReference()
{
    const Counted value(5);
    co_return co_await takeFunction([&value] { return value.value(); });
}

QCoro::Task<int> qtClassTemporary()
{
    co_return co_await takeText(QString(QStringLiteral("sechs")));
}

// The unsafe forms, written as the rule says: the value is named before the co_await.
QCoro::Task<int> namedAggregate()
{
    CountedRow row{Counted(7), 1};
    co_return co_await takeRow(row);
}

QCoro::Task<int> namedLambdaWithCopiedCapture()
{
    const Counted value(8);
    std::function<int()> function = [value] { return value.value(); };
    co_return co_await takeFunction(function);
}

QCoro::Task<int> namedChoice()
{
    const bool first = ledger().made >= 0;
    const Counted chosen = first ? Counted(9) : Counted(10);
    co_return co_await takeByReference(chosen);
}

QCoro::Task<int> namedTask()
{
    auto task = takeByValue(Counted(11));
    co_return co_await task;
}

struct Form
{
    const char* name;
    QCoro::Task<int> (*run)();
    int expected;
    bool counted = true;  // false: the form's value is not a Counted
};

const std::vector<Form> kSafeForms = {
    {"a named argument", namedArgument, 1},
    {"a class temporary by value", classTemporaryByValue, 2},
    {"a class temporary by const reference", classTemporaryByReference, 3},
    {"a braced class temporary", bracedClassTemporary, 4},
    {"a lambda capturing by reference", lambdaCapturingByReference, 5},
    {"a Qt class temporary", qtClassTemporary, 5, false},
    {"an aggregate named first", namedAggregate, 8},
    {"a lambda with a copied capture named first", namedLambdaWithCopiedCapture, 8},
    {"a value chosen by ?: named first", namedChoice, 9},
    {"a task named first", namedTask, 11},
};

TEST(CoAwaitTemporaries, EveryValueOfASafeFormIsDestroyedExactlyOnce)
{
    for (const Form& form : kSafeForms) {
        SCOPED_TRACE(form.name);
        ledger() = Ledger{};
        EXPECT_EQ(sorvantik::test::waitFor(form.run()), form.expected);
        if (form.counted) {
            EXPECT_GT(ledger().made, 0);
        }
        EXPECT_EQ(ledger().destroyedTwice, 0);
        EXPECT_TRUE(ledger().live.empty()) << ledger().live.size() << " values never destroyed";
    }
}

}  // namespace
}  // namespace sorvantik
