/*
 * Checks how a class name moves up a year and how the rows of a promotion become a plan.
 * PromotionPlan::build takes the known classes, the options, the rows and the target year and
 * answers with PlanReady or PlanInvalid, so a test checks which one it got before reading the plan
 * or the errors. The helpers build the input and leave blanks and case in the names, because
 * dealing with them is part of what is tested.
 */
#include "packages/class_register/classes/class_promotion.h"
#include "packages/class_register/tests/class_fakes.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

SchoolClassEntity named(const char* id, const char* name, const char* year = "24/25")
{
    SchoolClassEntity entity = test::schoolClass(QString::fromLatin1(id), QString::fromLatin1(year));
    entity.name = QString::fromUtf8(name);
    return entity;
}

PromotionRequest row(const char* newName, const SchoolClassEntity& source)
{
    return PromotionRequest{QString::fromUtf8(newName), source};
}

TEST(SuccessorNameTest, TheLeadingNumberGoesUpByOne)
{
    // Digits at the start are read as a number, so 09b gives 10b without the zero. When the number
    // goes up, outer blanks are dropped; otherwise the name comes back untouched. The result has
    // to fit 64 unsigned bits: 18446744073709551614 can still grow by one, 18446744073709551615
    // cannot.
    const struct
    {
        const char* name;
        const char* successor;
    } cases[] = {
        {"5a", "6a"},
        {"09b", "10b"},
        {"10 Info", "11 Info"},
        {" 7c ", "8c"},
        {"Q1", "Q1"},
        {"Kurs 5", "Kurs 5"},
        {" Q1 ", " Q1 "},  // no number: unchanged, blanks and all
        {"", ""},
        {"\u0665a", "\u0665a"},  // Arabic-Indic five is no class number
        {"18446744073709551614x", "18446744073709551615x"},
        {"18446744073709551615x", "18446744073709551615x"},  // one more does not fit
        {"99999999999999999999999a", "99999999999999999999999a"},
        {"5a\nb", "5a\nb"},  // the rest must be one line
        {"5a\r\nb", "5a\r\nb"},
        {"5a\u2028b", "5a\u2028b"},
        {"5a\n", "6a"},  // a trailing break goes with the blanks
    };
    for (const auto& c : cases) {
        EXPECT_EQ(successorName(QString::fromUtf8(c.name)), QString::fromUtf8(c.successor)) << c.name;
    }
}

TEST(PromotionPlanTest, RowsGoIntoNewClassesOrIntoTheTargetYearsClassOfTheSameName)
{
    const SchoolClassEntity a5 = named("a5", "5a");
    const SchoolClassEntity b5 = named("b5", "5b");
    const SchoolClassEntity q1 = named("q1", "Q1");
    // Spelled 6B while the row asks for 6b between blanks. The match ignores case and outer
    // blanks; the promotion keeps the trimmed new name and the existing class its own spelling.
    const SchoolClassEntity existing = named("x6", "6B", "25/26");
    const SchoolClassEntity otherYear = named("y6", "6a", "26/27");
    const QList<SchoolClassEntity> all{a5, b5, q1, existing, otherYear};
    const PromotionOptions options{.checklists = false, .seating = true};

    const PromotionPlanResult result =
        PromotionPlan::build(all, options, {row("6a", a5), row("  6b ", b5), row("Q1", q1)}, QStringLiteral("25/26"));
    ASSERT_TRUE(std::holds_alternative<PlanReady>(result));
    const PromotionPlan& plan = std::get<PlanReady>(result).plan;
    EXPECT_EQ(plan.targetYear, QStringLiteral("25/26"));
    EXPECT_EQ(plan.options, options);
    ASSERT_EQ(plan.promotions.size(), 3u);
    EXPECT_EQ(plan.promotions[0], (ClassPromotion{a5, QStringLiteral("6a"),
                                                  NewClass{QStringLiteral("25/26")}}));  // 6a of 26/27 is no match
    EXPECT_EQ(plan.promotions[1], (ClassPromotion{b5, QStringLiteral("6b"), ExistingClass{"x6", "6B"}}));
    // The source itself is called Q1 too, but it belongs to 24/25 and so is no class to merge
    // into.
    EXPECT_EQ(plan.promotions[2], (ClassPromotion{q1, QStringLiteral("Q1"), NewClass{QStringLiteral("25/26")}}));
}

TEST(PromotionPlanTest, InvalidRowsAreNamedInTheOrderTheyWereChecked)
{
    const SchoolClassEntity a5 = named("a5", "5a");
    const SchoolClassEntity b5 = named("b5", "5b");
    const SchoolClassEntity c5 = named("c5", "5c");
    const SchoolClassEntity in26 = named("n6", "6n", "25/26");
    const QList<SchoolClassEntity> all{a5, b5, c5, in26};
    const QString target = QStringLiteral("25/26");

    // For a plan that is ready it returns an empty list, so the comparison fails as well and
    // std::get does not throw. ASSERT macros cannot be used here, as they need a function
    // returning void.
    const auto invalid = [&](const std::vector<PromotionRequest>& rows) {
        const PromotionPlanResult result = PromotionPlan::build(all, {}, rows, target);
        EXPECT_TRUE(std::holds_alternative<PlanInvalid>(result));
        return std::holds_alternative<PlanInvalid>(result) ? std::get<PlanInvalid>(result).errors
                                                           : std::vector<PromotionPlanError>{};
    };
    EXPECT_EQ(invalid({}), (std::vector<PromotionPlanError>{NothingSelected{}}));
    // The error carries the first row's spelling and the source ids in row order.
    EXPECT_EQ(invalid({row("6a", a5), row(" 6A  ", b5)}),
              (std::vector<PromotionPlanError>{DuplicateName{"6a", {"a5", "b5"}}}));
    // Two blank names give two EmptyName errors and are not duplicates of each other.
    EXPECT_EQ(invalid({row("   ", a5), row("", b5)}),
              (std::vector<PromotionPlanError>{EmptyName{"a5"}, EmptyName{"b5"}}));
    // A run of inner blanks counts as one, so both names are the same. The duplicate is reported
    // last although its rows come first, and n6 takes part in it despite its own error.
    EXPECT_EQ(invalid({row("7 n", in26), row("7  N", a5), row("", c5)}),
              (std::vector<PromotionPlanError>{SourceInTargetYear{"n6"}, EmptyName{"c5"},
                                               DuplicateName{"7 n", {"n6", "a5"}}}));
    // Giving one of the two another name clears both.
    EXPECT_TRUE(
        std::holds_alternative<PlanReady>(PromotionPlan::build(all, {}, {row("6a", a5), row("6c", b5)}, target)));
}

}  // namespace
}  // namespace sorvantik
