/*
 * Checks how imported WebUntis records become lessons on the period grid, day entries beside it,
 * or a count of records without times. A record is built with fixed names, adjusted by the test,
 * and run through deriveLiveLessons together with the known classes and a three-period grid. The
 * results show the placement, the choice between class names and imported names, the order of day
 * entries and the joining of neighbouring periods.
 */
#include "app/features/timetable/live_lessons_provider.h"

#include "app/features/timetable/lesson_naming.h"
#include "app/features/timetable/tests/timetable_week_fixtures.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::weekDay;
using test::weekTime;

const CalendarDay kTuesday = weekDay("2024-01-09");

// The default record has imported names but no class link. With nullopt the time span stays unset,
// which leads to the untimed count. Records built here share one id, so a test that passes several
// of them does not depend on distinct ids.
UntisLessonEntity record(std::optional<std::pair<const char*, const char*>> times, const char* type = "bu")
{
    UntisLessonEntity entity;
    entity.id = QStringLiteral("r");
    entity.date = kTuesday;
    if (times) {
        entity.timeSpan = ClockSpan(weekTime(times->first), weekTime(times->second));
    }
    entity.lsType = QString::fromLatin1(type);
    entity.className = QStringLiteral("7B-U");
    entity.subjectName = QStringLiteral("PH");
    return entity;
}

// Periods 1 and 2 without a gap, a break 09:30–09:45, period 3.
TimegridUnitList placementGrid()
{
    return test::weekGrid({{"08:00", "08:45"}, {"08:45", "09:30"}, {"09:45", "10:30"}});
}

TEST(LiveLessons, ImportedRecordsArePlacedOnRunsOfPeriodsBreaksOrTheDayRow)
{
    struct Case
    {
        const char* name;
        UntisLessonEntity entity;
        // "lesson p+n", "entry", or "untimed".
        QString expected;
    };
    // Times have to meet the period boundaries exactly: 08:05 starts no period, so that record
    // becomes a day entry although its end at 09:30 fits. A record of type bs that fills the break
    // 09:30–09:45 is filed under period 2, the one before the break, while the same times with
    // type bu remain a day entry.
    const QList<Case> cases{
        {"two periods", record(std::make_pair("08:00", "09:30")), QStringLiteral("lesson 1+2")},
        {"off the grid", record(std::make_pair("08:05", "09:30")), QStringLiteral("entry")},
        {"supervision on a break", record(std::make_pair("09:30", "09:45"), "bs"), QStringLiteral("lesson 2+1")},
        {"supervision off the break", record(std::make_pair("09:35", "09:45"), "bs"), QStringLiteral("entry")},
        {"a lesson on a break", record(std::make_pair("09:30", "09:45")), QStringLiteral("entry")},
        {"no times", record(std::nullopt), QStringLiteral("untimed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LiveLessons live = deriveLiveLessons({c.entity}, {}, placementGrid());
        // Collecting the three kinds of result in one list and comparing it with a single expected
        // element also shows that the record was not placed twice.
        QStringList seen;
        for (const TimetableLesson& lesson : live.lessons) {
            seen.append(QStringLiteral("lesson %1+%2").arg(lesson.period).arg(lesson.periodCount));
        }
        for (int i = 0; i < live.dayEntries.size(); ++i) {
            seen.append(QStringLiteral("entry"));
        }
        for (int i = 0; i < live.untimedCount; ++i) {
            seen.append(QStringLiteral("untimed"));
        }
        EXPECT_EQ(seen, QStringList{c.expected});
    }
}

TEST(LiveLessons, ALinkedClassNamesTheLessonAndAnUnknownLinkFallsBackToTheWebUntisNames)
{
    const SchoolClassEntity c7b = test::weekClass("c7b", "7b", QStringLiteral("Physik"));
    UntisLessonEntity linked = record(std::make_pair("08:00", "08:45"));
    linked.classId = QStringLiteral("c7b");
    linked.role = LessonRole::substitutedOut;
    linked.untisClassId = 11;
    UntisLessonEntity stale = record(std::make_pair("08:45", "09:30"));
    // The id is set but the class list holds just c7b, so the lookup finds nothing and the names
    // 7B-U and PH of the record remain.
    stale.classId = QStringLiteral("deleted");
    stale.role = LessonRole::substitutingSomeoneElse;
    stale.isChanged = true;

    const LiveLessons live = deriveLiveLessons({linked, stale}, {c7b}, placementGrid());
    ASSERT_EQ(live.lessons.size(), 2);
    const TimetableLesson& first = live.lessons.at(0);
    EXPECT_EQ(first.className, QStringLiteral("7b"));
    EXPECT_EQ(first.subject, QStringLiteral("Physik"));
    EXPECT_EQ(first.schoolClass, c7b);
    EXPECT_TRUE(first.isSubstitutedOut);
    // An imported lesson carries its link in schoolClass; classId stays empty even though the
    // record had one.
    EXPECT_FALSE(first.classId.has_value());
    EXPECT_EQ(first.untisClassId, 11);
    // The record sets no subject id, and 0 stands for that.
    EXPECT_EQ(first.untisSubjectId, 0);
    EXPECT_EQ(first.date, kTuesday);
    EXPECT_EQ(first.source, LessonSource::untis);
    const TimetableLesson& second = live.lessons.at(1);
    EXPECT_EQ(second.className, QStringLiteral("7B-U"));
    EXPECT_EQ(second.subject, QStringLiteral("PH"));
    EXPECT_FALSE(second.schoolClass.has_value());
    EXPECT_TRUE(second.isSubstitutingOther);
}

TEST(LiveLessons, ARoomBookingIsNamedByItsRoomAndTexts)
{
    // The grid ends at 10:30, so an afternoon booking has no period to sit on and ends up as a day
    // entry.
    UntisLessonEntity booking = record(std::make_pair("13:45", "15:15"));
    booking.className.reset();
    booking.subjectName.reset();
    booking.roomName = QStringLiteral("R 104");
    booking.infoText = QStringLiteral("Elternabend");

    LiveLessons live = deriveLiveLessons({booking}, {}, placementGrid());
    ASSERT_EQ(live.dayEntries.size(), 1);
    EXPECT_EQ(live.dayEntries.first().className, QStringLiteral("R 104"));
    EXPECT_EQ(live.dayEntries.first().subject, QStringLiteral("Elternabend"));
    EXPECT_EQ(live.dayEntries.first().label(), QStringLiteral("13:45–15:15 · R 104 · Elternabend"));

    // The info text is still set here, so the result shows that the substitution text takes
    // precedence over it.
    booking.substText = QStringLiteral("Vertretung");
    live = deriveLiveLessons({booking}, {}, placementGrid());
    EXPECT_EQ(live.dayEntries.first().subject, QStringLiteral("Vertretung"));

    // Nothing at all to name it by.
    EXPECT_EQ(LessonNaming::displaySubjectName(QString(), std::nullopt, QString()), QStringLiteral("Raumbuchung"));
    // A missing class name gives an empty string; unlike the subject it has no fallback word.
    EXPECT_EQ(LessonNaming::displayClassName(QString(), QString()), QString());
    const UntisDayEntry physics{kTuesday,
                                ClockSpan(weekTime("13:45"), weekTime("15:15")),
                                QStringLiteral("7b"),
                                QStringLiteral("Physik"),
                                {},
                                {},
                                {},
                                false,
                                {}};
    // The ISO date is put before the label, and the parts left empty add no separators.
    EXPECT_EQ(physics.toString(), QStringLiteral("UntisDayEntry(2024-01-09 13:45–15:15 · 7b · Physik)"));
}

TEST(LiveLessons, DayEntriesAreSortedByDayAndStartAndDoublePeriodsMerge)
{
    UntisLessonEntity late = record(std::make_pair("15:00", "15:30"));
    UntisLessonEntity early = record(std::make_pair("07:00", "07:30"));
    // Monday's entry starts at 16:00, later than both entries of Tuesday, so sorting by start time
    // alone would put it last.
    UntisLessonEntity monday = record(std::make_pair("16:00", "16:30"));
    monday.date = kTuesday.previous();
    // The 08:45 record comes before the 08:00 one, so joining them into 1+2 cannot rely on the
    // order of the input.
    const LiveLessons live = deriveLiveLessons(
        {late, record(std::make_pair("08:45", "09:30")), early, monday, record(std::make_pair("08:00", "08:45"))}, {},
        placementGrid());
    QStringList order;
    for (const UntisDayEntry& entry : live.dayEntries) {
        order.append(entry.date.toIso() + u' ' + entry.timeSpan.label());
    }
    EXPECT_EQ(order, (QStringList{"2024-01-08 16:00–16:30", "2024-01-09 07:00–07:30", "2024-01-09 15:00–15:30"}));
    ASSERT_EQ(live.lessons.size(), 1);
    EXPECT_EQ(live.lessons.first().period, 1);
    EXPECT_EQ(live.lessons.first().periodCount, 2);
}

}  // namespace
}  // namespace sorvantik
