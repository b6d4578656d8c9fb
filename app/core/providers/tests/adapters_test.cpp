/*
 * Runs each adapter over an in-memory repository fake and checks two things: the answer it gives,
 * and what the fake recorded about the question. The fakes come from composition_fakes.h and are
 * filled or told to fail through their public members. Tasks are brought to an end with waitFor,
 * which also carries a failure out to the test. Streams are fed by hand through the fakes'
 * controllers, and the listeners' results are checked without running an event loop in between.
 */
#include "app/core/providers/adapters/class_inventory_adapter.h"
#include "app/core/providers/adapters/class_link_inventory_adapter.h"
#include "app/core/providers/adapters/holiday_year_inventory_adapter.h"
#include "app/core/providers/adapters/retention_purge_adapter.h"
#include "app/core/providers/tests/composition_fakes.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::schoolClass;

const QString kOld = QStringLiteral("23/24");
const QString kNew = QStringLiteral("24/25");

TEST(ClassInventoryAdapterTest, AnswersFromTheClassRepository)
{
    auto classes = std::make_shared<test::ClassListRepository>();
    // "b" is stored before "a" on purpose: an adapter that sorted its refs would fail the first
    // check.
    classes->classes = {schoolClass(QStringLiteral("b"), kNew), schoolClass(QStringLiteral("a"), kOld)};
    ClassInventoryAdapter adapter(classes);

    EXPECT_EQ(test::waitFor(adapter.classRefs()),
              (QList<ClassRef>{{QStringLiteral("b"), kNew}, {QStringLiteral("a"), kOld}}));
    EXPECT_EQ(test::waitFor(adapter.schoolYearOf(QStringLiteral("a"))), kOld);
    // An unknown id has to end in the repository's StateError, not in an empty school year.
    EXPECT_THROW(test::waitFor(adapter.schoolYearOf(QStringLiteral("x"))), StateError);
    EXPECT_EQ(test::waitFor(adapter.classCount()), 2);
    EXPECT_TRUE(test::waitFor(adapter.hasAnyClasses()));

    std::vector<QSet<QString>> years;
    auto subscription = adapter.watchYearsWithClasses().listen([&](const QSet<QString>& set) { years.push_back(set); });
    // The fake does not tie its list to its stream, so each change is sent by hand.
    classes->changes.add(classes->classes);
    classes->changes.add({schoolClass(QStringLiteral("c"), kNew)});
    ASSERT_EQ(years.size(), 2u);
    // Each set comes from its own event alone: "b" and "a" give both years, then the list holding
    // just "c" gives kNew, with nothing carried over from the first.
    EXPECT_EQ(years[0], (QSet<QString>{kOld, kNew}));
    EXPECT_EQ(years[1], QSet<QString>{kNew});

    classes->classes.clear();
    EXPECT_FALSE(test::waitFor(adapter.hasAnyClasses()));
}

TEST(ClassLinkInventoryAdapterTest, PairsOfTheYearsLinksInStoredOrder)
{
    auto mappings = std::make_shared<test::FakeMappingRepository>();
    // Again not in id order, and with both values of the last flag: both mappings must come
    // through, reduced to their two numbers.
    mappings->mappings = {WebUntisMappingEntity{QStringLiteral("m2"), QStringLiteral("a"), 12, 3, true},
                          WebUntisMappingEntity{QStringLiteral("m1"), QStringLiteral("b"), 11, 4, false}};
    ClassLinkInventoryAdapter adapter(mappings);
    EXPECT_EQ(test::waitFor(adapter.linksForSchoolYear(kOld)), (QList<ClassLink>{{12, 3}, {11, 4}}));
    // The fake returns its mappings whatever the year, so the year passed on is checked here.
    EXPECT_EQ(mappings->askedFor, kOld);
}

TEST(HolidayYearInventoryAdapterTest, PassesTheRepositoryStreamOn)
{
    auto holidays = std::make_shared<test::FakeHolidayRepository>();
    HolidayYearInventoryAdapter adapter(holidays);
    QSet<QString> heard;
    auto subscription = adapter.watchYearsWithHolidays().listen([&](const QSet<QString>& set) { heard = set; });
    holidays->years.add({kOld});
    EXPECT_EQ(heard, QSet<QString>{kOld});
}

TEST(RetentionPurgeAdapterTest, CountsAndClearsThroughTheRepositories)
{
    auto classes = std::make_shared<test::ClassListRepository>();
    auto lessons = std::make_shared<test::FakeLessonRepository>();
    RetentionPurgeAdapter adapter(classes, lessons);
    const DaySpan span(CalendarDay::parse(QStringLiteral("2023-08-01")),
                       CalendarDay::parse(QStringLiteral("2024-07-31")));

    // No years means default counts without a query; cascadeQueries staying at 0 proves the
    // repository was not asked.
    EXPECT_EQ(test::waitFor(adapter.countCascadeOfYears({})), CascadeCounts{});
    EXPECT_EQ(classes->cascadeQueries, 0);
    // The fake answers ten and one per year, so one year gives {10, 1}.
    EXPECT_EQ(test::waitFor(adapter.countCascadeOfYears({kOld})), (CascadeCounts{10, 1}));
    EXPECT_EQ(classes->cascadeQueries, 1);

    EXPECT_EQ(test::waitFor(adapter.countLessonsInRange(span)), 7);
    EXPECT_EQ(lessons->counted, span);
    test::ForeignWriteScope scope;
    // The fake's scoped overload forwards to the plain one, so this shows the span that arrived,
    // not which overload was called.
    test::waitFor(adapter.clearLessonsInRange(scope, span));
    EXPECT_EQ(lessons->cleared, span);
}

TEST(RetentionPurgeAdapterTest, DeletesClassesOfTheYearsOneByOneAndStopsAtAFailure)
{
    auto classes = std::make_shared<test::ClassListRepository>();
    classes->classes = {schoolClass(QStringLiteral("a"), kOld), schoolClass(QStringLiteral("b"), kNew),
                        schoolClass(QStringLiteral("c"), kOld), schoolClass(QStringLiteral("d"), kOld)};
    RetentionPurgeAdapter adapter(classes, std::make_shared<test::FakeLessonRepository>());
    test::ForeignWriteScope scope;

    // The old year holds "a", "c" and "d". With "c" failing, "a" is already deleted and "d" is not
    // reached.
    classes->failingDelete = QStringLiteral("c");
    EXPECT_THROW(test::waitFor(adapter.deleteClassesOfYears(scope, {kOld})), StateError);
    EXPECT_EQ(classes->deleted, QStringList{QStringLiteral("a")});

    // The fake does not remove deleted classes from its list, so the second run meets "a" again;
    // the record must be emptied first.
    classes->failingDelete.clear();
    classes->deleted.clear();
    test::waitFor(adapter.deleteClassesOfYears(scope, {kOld}));
    EXPECT_EQ(classes->deleted, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
}

}  // namespace
}  // namespace sorvantik
