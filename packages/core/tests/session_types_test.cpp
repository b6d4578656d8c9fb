/*
 * Pins the exact German text of the read-only exception, in its QString and its plain C string
 * form, and the two ways a SessionLife stops being alive.
 */
#include "packages/core/readonly_mode_exception.h"
#include "packages/core/async/session_life.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(ReadonlyModeExceptionTest, HasItsExactText)
{
    const ReadonlyModeException e;
    EXPECT_EQ(e.message(), QStringLiteral("Nur-Lese-Modus \u2013 Bearbeiten ist gesperrt (AGB-Zustimmung fehlt)."));
    EXPECT_STREQ(e.what(), "Nur-Lese-Modus \u2013 Bearbeiten ist gesperrt (AGB-Zustimmung fehlt).");
}

TEST(SessionLifeTest, AliveUntilEndedOrSuperseded)
{
    SessionLife plain;
    EXPECT_TRUE(plain.alive());
    plain.end();
    EXPECT_TRUE(plain.ended());
    EXPECT_FALSE(plain.alive());

    bool replaced = false;
    SessionLife checked([&] { return replaced; });
    EXPECT_TRUE(checked.alive());
    // alive() asks the callback afresh on each call, so flipping the captured flag is enough.
    // ended() stays false because it reports an explicit end() and not a replacement.
    replaced = true;
    EXPECT_FALSE(checked.alive());
    EXPECT_FALSE(checked.ended());
}

}  // namespace
}  // namespace sorvantik
