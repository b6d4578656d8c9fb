/*
 * Checks version comparison and the choice of notice with two tables of cases, without providers
 * or storage. Each failure message names its inputs, since all rows of a table share one
 * assertion.
 */
#include "app/core/update/app_update_notice.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(CompareSemverTest, ComparesTheFirstThreeNumericParts)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.2.0", "1.3.0", -1},      {"1.3.0", "1.2.9", 1},      {"1.2", "1.2.0", 0},
        {"1.2.0+45", "1.2.0", 0},    {"2.0.0-beta", "2.0.0", 0}, {"1.2.3.9", "1.2.3.1", 0},
        {" 1 . 2 . 3 ", "1.2.3", 0}, {"1.10.0", "1.9.0", 1},     {"abc", "9.9.9", 0},
        {"1..2", "0.0.1", 0},        {"", "1.0.0", 0},           {"2", "1.9.9", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareSemver(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(AppUpdateNoticeTest, DerivesOneNoticeFromTheVersions)
{
    using V = std::optional<QString>;
    const V none;
    struct Case
    {
        V dismissed, latest, minimum, current;
        AppUpdateNotice expected;
    };
    // The rows dismissed at 1.2.1 differ only in the latest version: 1.4.0 is newer than the
    // dismissal and shows, 1.2.1 is not and stays hidden.
    const Case cases[] = {
        {none, V("1.3.0"), none, V("1.2.0"), AppUpdateAvailable{"1.3.0"}},
        {V("1.3.0"), V("1.3.0"), none, V("1.2.0"), AppUpdateNone{}},
        {V("1.3.0"), V("1.3.1"), none, V("1.2.0"), AppUpdateAvailable{"1.3.1"}},
        {none, V("1.4.0"), V("1.2.1"), V("1.2.0"), AppUpdateBelowMin{"1.2.1"}},
        {V("1.2.1"), V("1.4.0"), V("1.2.1"), V("1.2.0"), AppUpdateAvailable{"1.4.0"}},
        {V("1.2.1"), V("1.2.1"), V("1.2.1"), V("1.2.0"), AppUpdateNone{}},
        {none, V("1.2.0"), none, V("1.2"), AppUpdateNone{}},
        {none, V("1.2.0"), none, V("1.2.0+45"), AppUpdateNone{}},
        {none, none, none, V("1.2.0"), AppUpdateNone{}},
        {none, V("9.0.0"), V("9.0.0"), none, AppUpdateNone{}},
        {none, V("neu"), V("neu"), V("1.0.0"), AppUpdateNone{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deriveAppUpdateNotice(c.dismissed, c.latest, c.minimum, c.current), c.expected)
            << c.current.value_or("-").toStdString() << " latest " << c.latest.value_or("-").toStdString();
    }
}
