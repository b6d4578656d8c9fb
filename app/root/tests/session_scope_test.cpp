/*
 * Tabulates locations for sessionScopeWraps and expects the table's answer while the second
 * argument is true, but false for each location while it is false.
 */
#include "app/root/session_scope.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(SessionScopeTest, OnlyTheSignInRoutesAndWhatLiesBelowThemStayUnderTheRoot)
{
    struct Case
    {
        const char* location;
        bool wrapped;
    };
    // /loginx and /recovery-check share only their first letters with a sign-in route, so a bare
    // prefix comparison would fail these two rows.
    const std::vector<Case> cases = {
        {"/login", false},         {"/login?reason=x", false}, {"/lock", false},
        {"/web-login/x", false},   {"/loginx", true},          {"/dashboard", true},
        {"/recovery-check", true}, {"/recovery", false},       {"/dashboard/konto", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(sessionScopeWraps(QString::fromLatin1(c.location), true), c.wrapped);
        EXPECT_FALSE(sessionScopeWraps(QString::fromLatin1(c.location), false));
    }
}

}  // namespace
}  // namespace sorvantik
