#include "app/core/services/bootstrap/boot_status.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

BootStatus filled()
{
    BootStatus status;
    status.phase = BootPhase::restoring;
    status.rolloverNotice = QStringLiteral("2025/26");
    status.rolloverFehlgeschlagen = true;
    status.retention = RetentionAction(RetentionIdle{});
    return status;
}

// The main navigation reads one status; a change must touch only what it names, and a clear must win
// over a value sent with it (a notice acknowledged while a new one arrives stays gone).
TEST(BootStatusTest, CopyWithReplacesOnlyWhatItNamesAndClearsWin)
{
    struct Case
    {
        const char* name;
        BootStatusChange change;
        BootStatus expected;
    };
    BootStatus noNotice = filled();
    noNotice.rolloverNotice.reset();
    BootStatus noRetention = filled();
    noRetention.retention.reset();
    BootStatus ready = filled();
    ready.phase = BootPhase::ready;
    BootStatus failureShown = filled();
    failureShown.rolloverFehlgeschlagen = false;
    BootStatus otherNotice = filled();
    otherNotice.rolloverNotice = QStringLiteral("2026/27");

    const Case cases[] = {
        {"nothing", BootStatusChange{}, filled()},
        {"phase", BootStatusChange{.phase = BootPhase::ready}, ready},
        {"failure shown", BootStatusChange{.rolloverFehlgeschlagen = false}, failureShown},
        {"new notice", BootStatusChange{.rolloverNotice = QStringLiteral("2026/27")}, otherNotice},
        {"clear notice wins", BootStatusChange{.clearNotice = true, .rolloverNotice = QStringLiteral("2026/27")},
         noNotice},
        {"clear retention wins",
         BootStatusChange{.clearRetention = true, .retention = RetentionAction(RetentionIdle{})}, noRetention},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filled().copyWith(c.change), c.expected);
    }
}

}  // namespace
}  // namespace sorvantik
