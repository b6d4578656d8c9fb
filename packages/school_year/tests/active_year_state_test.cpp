/*
 * Checks the value types behind the viewed year without any store: the text form of a stored
 * choice, the wire names of its reasons, the rollover rules and the union of known years. The
 * rollover rules are tested here with hand-made labels, so no date or country takes part. Case
 * tables carry a name that is printed when a row fails.
 */
#include "packages/school_year/active_year_state.h"
#include "packages/school_year/existing_years.h"
#include "packages/school_year/school_year_rollover_policy.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Three consecutive years, so a test can place a choice before, in or after the current one.
const QString y2324 = QStringLiteral("23/24");
const QString y2425 = QStringLiteral("24/25");
const QString y2526 = QStringLiteral("25/26");

// The texts are compared character by character because they are what sits in the preferences: a
// changed key or reason name would make choices already stored unreadable.
TEST(ActiveYearStateTest, EncodesInKeyOrderAndLeavesAnAbsentEraOut)
{
    EXPECT_EQ(ActiveYearState::byAutomation(y2526, y2526).encode(),
              QStringLiteral(R"({"label":"25/26","aera":"25/26","grund":"automatik"})"));
    // The label and the era differ here, so swapped fields would show; the automatic case above
    // uses 25/26 for both and could not reveal that.
    EXPECT_EQ(ActiveYearState::byUser(y2324, y2425).encode(),
              QStringLiteral(R"({"label":"23/24","aera":"24/25","grund":"nutzer"})"));
    // A forced choice has no deciding year, and its key is left out rather than written as null.
    EXPECT_EQ(ActiveYearState::forced(y2425).encode(), QStringLiteral(R"({"label":"24/25","grund":"erzwungen"})"));
    EXPECT_EQ(ActiveYearState::forced(y2425).toString(),
              QStringLiteral("ActiveYearState(24/25, decidedFor: null, forced)"));
}

// Covers the three reasons, with and without an era, so that encode and tryDecode cannot drift
// apart.
TEST(ActiveYearStateTest, EveryStateSurvivesItsOwnText)
{
    for (const ActiveYearState& state : {ActiveYearState::byUser(y2324, y2425),
                                         ActiveYearState::byAutomation(y2526, y2526), ActiveYearState::forced(y2425)}) {
        EXPECT_EQ(ActiveYearState::tryDecode(state.encode()), state) << state.toString().toStdString();
    }
}

// expected is none where the text must count as no stored choice at all.
struct DecodeCase
{
    const char* name;
    std::optional<QString> text;
    std::optional<ActiveYearState> expected;
};

// A damaged label or reason discards the whole choice, but a damaged era only drops the era.
TEST(ActiveYearStateTest, TryDecodeNeverThrowsAndKeepsOnlyWhatItCanRead)
{
    // In the row with the numeric era 24, label and reason survive and decidedFor is empty, so
    // that choice no longer counts as made in the current year. The forced row has a valid era
    // that must still be ignored.
    const std::vector<DecodeCase> cases{
        {"absent", std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"no JSON", QStringLiteral("{label: 24/25"), std::nullopt},
        {"JSON but no object", QStringLiteral(R"(["24/25","nutzer"])"), std::nullopt},
        {"empty label", QStringLiteral(R"({"label":"","grund":"nutzer"})"), std::nullopt},
        {"label no text", QStringLiteral(R"({"label":2425,"grund":"nutzer"})"), std::nullopt},
        {"unknown grund", QStringLiteral(R"({"label":"24/25","grund":"user"})"), std::nullopt},
        {"missing grund", QStringLiteral(R"({"label":"24/25"})"), std::nullopt},
        {"forced ignores aera", QStringLiteral(R"({"label":"23/24","aera":"24/25","grund":"erzwungen"})"),
         ActiveYearState::forced(y2324)},
        {"aera no text", QStringLiteral(R"({"label":"23/24","aera":24,"grund":"nutzer"})"),
         ActiveYearState{y2324, std::nullopt, YearChoiceReason::user}},
        {"keys in any order", QStringLiteral(R"({"grund":"automatik","aera":"25/26","label":"25/26"})"),
         ActiveYearState::byAutomation(y2526, y2526)},
    };
    for (const DecodeCase& c : cases) {
        // Compares whole optionals, so none against a state fails as well as two differing states.
        EXPECT_EQ(ActiveYearState::tryDecode(c.text), c.expected) << c.name;
    }
}

TEST(YearChoiceReasonTest, WireValuesRoundTripAndUnknownTextsAreNone)
{
    EXPECT_EQ(toWire(YearChoiceReason::user), QStringLiteral("nutzer"));
    EXPECT_EQ(toWire(YearChoiceReason::automatic), QStringLiteral("automatik"));
    EXPECT_EQ(toWire(YearChoiceReason::forced), QStringLiteral("erzwungen"));
    EXPECT_EQ(tryFromWire<YearChoiceReason>(QStringLiteral("erzwungen")), YearChoiceReason::forced);
    // Matching is case-sensitive: the capital letter makes the text unknown.
    EXPECT_EQ(tryFromWire<YearChoiceReason>(QStringLiteral("Nutzer")), std::nullopt);
}

// target is the label to move to, or none when the stored choice stays.
struct PolicyCase
{
    const char* name;
    QString current;
    std::optional<ActiveYearState> state;
    std::optional<QString> target;
};

// Each row reaches one exit of pendingRollover.
TEST(SchoolYearRolloverPolicyTest, PendingRolloverOnlyForAnOlderChoiceMadeBeforeTheCurrentYear)
{
    // With 25/26 current, 23/24 decided in 24/25 passes the equality checks, starts earlier and
    // gives 25/26. With 24/25 current, the same choice stops at decidedFor and stays.
    const std::vector<PolicyCase> cases{
        {"nothing stored", y2425, std::nullopt, std::nullopt},
        {"chosen while the current year was current", y2425, ActiveYearState::byUser(y2324, y2425), std::nullopt},
        {"older, chosen in an earlier year", y2526, ActiveYearState::byUser(y2324, y2425), y2526},
        {"newer than the current year", y2425, ActiveYearState::byUser(y2526, y2324), std::nullopt},
        {"the current year itself", y2425, ActiveYearState::byUser(y2425, y2324), std::nullopt},
        {"forced, older", y2425, ActiveYearState::forced(y2324), y2425},
        {"automatic, current", y2526, ActiveYearState::byAutomation(y2526, y2526), std::nullopt},
        {"label without start year", y2425, ActiveYearState::byUser(QStringLiteral("alt"), y2324), std::nullopt},
        {"current without start year", QStringLiteral("??"), ActiveYearState::forced(y2324), std::nullopt},
    };
    for (const PolicyCase& c : cases) {
        EXPECT_EQ(SchoolYearRolloverPolicy::pendingRollover(c.current, c.state), c.target) << c.name;
    }
}

// Only the automatic reason can ask for a notice, whatever has been acknowledged.
TEST(SchoolYearRolloverPolicyTest, OnlyAnUnacknowledgedAutomaticChoiceNeedsTheNotice)
{
    EXPECT_FALSE(SchoolYearRolloverPolicy::needsAcknowledgement(std::nullopt, std::nullopt));
    EXPECT_FALSE(SchoolYearRolloverPolicy::needsAcknowledgement(std::nullopt, ActiveYearState::byUser(y2324, y2425)));
    EXPECT_FALSE(SchoolYearRolloverPolicy::needsAcknowledgement(std::nullopt, ActiveYearState::forced(y2425)));
    EXPECT_TRUE(
        SchoolYearRolloverPolicy::needsAcknowledgement(std::nullopt, ActiveYearState::byAutomation(y2526, y2526)));
    // An acknowledgement left from 24/25 does not cover the move to 25/26.
    EXPECT_TRUE(SchoolYearRolloverPolicy::needsAcknowledgement(y2425, ActiveYearState::byAutomation(y2526, y2526)));
    EXPECT_FALSE(SchoolYearRolloverPolicy::needsAcknowledgement(y2526, ActiveYearState::byAutomation(y2526, y2526)));
}

TEST(ExistingSchoolYearsTest, UnitesTheThreeSources)
{
    // 23/24 comes from two sources but appears once in the set.
    EXPECT_EQ(existingSchoolYears({y2324}, {y2324, y2425}, {y2526}), (QSet<QString>{y2324, y2425, y2526}));
    EXPECT_TRUE(existingSchoolYears({}, {}, {}).isEmpty());
}

}  // namespace
}  // namespace sorvantik
