/*
 * Checks how a region selection is derived from stored rows, including the defaults and the one
 * failing case.
 */
#include "packages/settings/region_selection.h"

#include "packages/core/app_error.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The time is a default value, because the selection does not depend on it.
AppSettingEntity row(const char* key, const char* value)
{
    return AppSettingEntity{QString::fromLatin1(key), QString::fromUtf8(value), Instant()};
}

TEST(RegionSelectionTest, FollowsTheStoredRowsAndTheCountrysDefaultRegion)
{
    struct Case
    {
        const char* name;
        QList<AppSettingEntity> rows;
        RegionSelection expected;
    };
    // Without rows, the country reads as DE, whose default region is NI, and chosenCountry stays
    // empty. A stored region counts even when its text is empty, so the default NI does not
    // replace it.
    const std::vector<Case> cases{
        {"no rows", {}, {QStringLiteral("DE"), QStringLiteral("NI"), std::nullopt}},
        {"AT without region",
         {row("country", "AT")},
         {QStringLiteral("AT"), QStringLiteral("1"), QStringLiteral("AT")}},
        {"stored region",
         {row("country", "CH"), row("region", "ZH")},
         {QStringLiteral("CH"), QStringLiteral("ZH"), QStringLiteral("CH")}},
        {"stored empty region stays empty", {row("region", "")}, {QStringLiteral("DE"), QString(), std::nullopt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegionSelection::fromSettings(c.rows), c.expected) << c.name;
    }
}

TEST(RegionSelectionTest, AnUnknownCountryWithoutRegionCannotBeDerived)
{
    // "FR" is read as stored; with no region row the default is looked up, and that lookup throws.
    EXPECT_THROW(RegionSelection::fromSettings({row("country", "FR")}), ArgumentError);
}

}  // namespace
}  // namespace sorvantik
