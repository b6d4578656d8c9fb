/*
 * Checks how a readonly refusal is recognised among arbitrary errors and turned into
 * ReadonlyModeException. isReadonlyDbException decides by exception type or by the marker in the
 * error text, and the interceptor's translateError replaces matching errors and hands back the
 * others.
 */
#include "app/core/database/connection/sqlite_exception.h"
#include "app/core/database/write/readonly_guard_interceptor.h"
#include "app/core/database/write/readonly_marker.h"
#include "packages/core/readonly_mode_exception.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(ReadonlyMarker, RecognisesTheExceptionAndAnyErrorCarryingTheMarker)
{
    struct Case
    {
        const char* name;
        std::exception_ptr error;
        bool readonly;
    };
    // Code 1811 appears with both outcomes, so the text decides and not the code. The marker may
    // stand anywhere in the message. An int and an empty exception_ptr must give false, although
    // neither has a message to search.
    const std::vector<Case> cases{
        {"the domain exception", std::make_exception_ptr(ReadonlyModeException()), true},
        {"the trigger's refusal", std::make_exception_ptr(SqliteException(1811, QStringLiteral("sorvantik_readonly"))),
         true},
        {"any error whose text holds the marker",
         std::make_exception_ptr(StateError(QStringLiteral("vorher sorvantik_readonly nachher"))), true},
        {"another constraint error",
         std::make_exception_ptr(SqliteException(1811, QStringLiteral("sorvantik_uhr_fehlt"))), false},
        {"a state error", std::make_exception_ptr(StateError(QStringLiteral("kaputt"))), false},
        {"something that is no exception", std::make_exception_ptr(42), false},
        {"no error", std::exception_ptr(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isReadonlyDbException(c.error), c.readonly) << c.name;
    }
}

TEST(ReadonlyGuardInterceptor, TurnsTheMarkerIntoReadonlyModeExceptionAndPassesOtherErrorsUnchanged)
{
    ReadonlyGuardInterceptor interceptor;
    const auto translated = interceptor.translateError(
        std::make_exception_ptr(SqliteException(1811, QStringLiteral("sorvantik_readonly"))));
    // The type held by an exception_ptr shows only when it is rethrown.
    EXPECT_THROW(std::rethrow_exception(translated), ReadonlyModeException);

    const auto other = std::make_exception_ptr(SqliteException(2067, QStringLiteral("UNIQUE constraint failed")));
    // Equal exception_ptrs refer to the same exception object, so the error was neither copied nor
    // wrapped.
    EXPECT_EQ(interceptor.translateError(other), other);
}
