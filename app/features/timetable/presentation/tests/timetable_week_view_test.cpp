/*
 * Tests how TimetableWeekViewModel turns a display state, the layout and the height into what the
 * week views draw, without QML or a session. The weeks are assembled from fixtures and handed over
 * through setDisplay; state, surface and signals are then read back. The static parts, surfaceOf,
 * rowsOf and emptyDays, are called directly. The texts for the week range and the late row are
 * checked at the end.
 */
#include "app/features/timetable/presentation/week_grid/grid_scale.h"
#include "app/features/timetable/presentation/late_hours_toggle_row.h"
#include "app/features/timetable/presentation/timetable_screen.h"
#include "app/features/timetable/presentation/timetable_week_view.h"
#include "app/features/timetable/tests/timetable_week_fixtures.h"
#include "app/features/timetable/timetable_merge_helper.h"
#include "app/shared/widgets/custom_error_model.h"
#include "packages/core/app_error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace test;

const CalendarDay kShownMonday = weekDay("2024-01-08");

// 7b on Monday in periods 1–2 and on Tuesday in 9 (a late period), an imported lesson on Monday
// in 3, viewed as 23/24 on a ten-period grid.
TimetableWeek busyWeek(CalendarDay monday = kShownMonday)
{
    const SchoolYearConfigSet configs = germanYears();
    const SchoolClassEntity seventh = weekClass("c7b", "7b", QStringLiteral("Mathe"));
    TimegridUnitList grid = lateSchoolDayGrid();
    LiveLessons live;
    // The imported lesson enters through the live lessons and not through the schedules. That
    // separation is what rowsOf is later checked against.
    live.lessons.append(weekImported(monday, 3, 1, seventh));
    return assembleTimetableWeek(TimetableWeekInputs{
        monday,
        QStringLiteral("23/24"),
        {seventh},
        {weekSchedule("s1", "c7b", monday, 1, 2), weekSchedule("s2", "c7b", monday.addDays(1), 9, 1)},
        live,
        grid,
        holidaysOf(configs, "23/24"),
        configs,
        false});
}

TEST(TimetableWeekViewTest, EachDisplayStateGetsItsContentAndTheBarRunsWhileStaleOrRefreshing)
{
    // The second argument marks the week as having an input that is still reloading; its content
    // is complete all the same.
    TimetableWeek refreshing = quietWeek(kShownMonday, true);
    struct Case
    {
        const char* name;
        TimetableWeekDisplay display;
        TimetableWeekViewModel::State state;
        bool bar;
    };
    // The bar is expected only over content that is already drawn: for a stale week, or for a
    // ready one with a reloading input. Pending and failed have no surface and no bar.
    const Case cases[] = {
        {"pending", WeekPending{}, TimetableWeekViewModel::State::Pending, false},
        {"ready", WeekReady{quietWeek(kShownMonday)}, TimetableWeekViewModel::State::Surface, false},
        {"ready, an input reloading", WeekReady{refreshing}, TimetableWeekViewModel::State::Surface, true},
        {"stale, the same week", WeekStale{quietWeek(kShownMonday), kShownMonday},
         TimetableWeekViewModel::State::Surface, true},
        {"stale, another week", WeekStale{quietWeek(kShownMonday), kShownMonday.addDays(7)},
         TimetableWeekViewModel::State::Surface, true},
        {"failed", WeekFailed{std::make_exception_ptr(StateError(QStringLiteral("kaputt"))), {}},
         TimetableWeekViewModel::State::Failed, false},
    };
    for (const Case& c : cases) {
        TimetableWeekViewModel view;
        view.setDisplay(c.display);
        EXPECT_EQ(view.state(), c.state) << c.name;
        EXPECT_EQ(view.progressShown(), c.bar) << c.name;
        // The error variant holds a ShownError in the failed state only, just as the surface has a
        // value in the surface state only. Both are checked for each row, so a leftover from the
        // wrong state would show up.
        EXPECT_EQ(view.error().canConvert<ShownError>(), c.state == TimetableWeekViewModel::State::Failed) << c.name;
        EXPECT_EQ(view.surface().has_value(), c.state == TimetableWeekViewModel::State::Surface) << c.name;
    }
}

TEST(TimetableWeekViewTest, AForeignStaleWeekOnMobileDrawsTheRequestedDatesOverEmptyInertDays)
{
    const TimetableWeek last = busyWeek();
    const CalendarDay requested = kShownMonday.addDays(7);
    struct Case
    {
        const char* name;
        bool mobile;
        TimetableWeekDisplay display;
        bool foreign;
        CalendarDay shownMonday;
    };
    // Only the mobile layout combined with a stale week of another Monday counts as foreign.
    // Changing either one, as the other rows do, gives the week's own dates and days and leaves it
    // interactive.
    const Case cases[] = {
        {"mobile, another week", true, WeekStale{last, requested}, true, requested},
        {"mobile, the same week again", true, WeekStale{last, kShownMonday}, false, kShownMonday},
        // The grid draws the stale week with its own dates until the requested one is ready.
        {"desktop, another week", false, WeekStale{last, requested}, false, kShownMonday},
        {"mobile, ready", true, WeekReady{last}, false, kShownMonday},
    };
    for (const Case& c : cases) {
        TimetableWeekViewModel view;
        view.setMobile(c.mobile);
        view.setDisplay(c.display);
        // The spies are attached once the state is set, so they count nothing but the two taps
        // below.
        QSignalSpy empty(&view, &TimetableWeekViewModel::emptySlotRequested);
        QSignalSpy lessons(&view, &TimetableWeekViewModel::lessonRequested);
        view.emptySlot(2, 3);
        // An empty variant is enough, as only the emission of the signal is counted.
        view.lesson(QVariant());

        EXPECT_EQ(view.interactive(), !c.foreign) << c.name;
        ASSERT_TRUE(view.surface().has_value()) << c.name;
        EXPECT_EQ(view.surface()->shownMonday, c.shownMonday) << c.name;
        // A foreign week has no banner week either, so nothing of the old week appears under the
        // requested dates.
        EXPECT_EQ(view.bannerWeek().isValid(), !c.foreign) << c.name;
        EXPECT_EQ(view.surface()->days, c.foreign ? TimetableWeekViewModel::emptyDays() : last.days) << c.name;
        EXPECT_EQ(empty.size(), c.foreign ? 0 : 1) << c.name;
        EXPECT_EQ(lessons.size(), c.foreign ? 0 : 1) << c.name;
        // For a foreign week no signal was emitted, and reading the first entry of an empty spy
        // would be invalid.
        if (!empty.isEmpty()) {
            // The action carries the week drawn: its Monday is the one the dialogs date from.
            EXPECT_EQ(empty.first().at(0).value<SharedTimetableWeek>()->monday, kShownMonday) << c.name;
        }
    }
    const QList<TimetableDayData> five = TimetableWeekViewModel::emptyDays();
    ASSERT_EQ(five.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Weekdays count from 1 for Monday while the list counts from 0.
        EXPECT_EQ(five[i].weekday, i + 1);
        EXPECT_TRUE(five[i].lessons.isEmpty() && five[i].dayEntries.isEmpty());
        EXPECT_EQ(five[i].block, DayBlock::none);
    }
}

TEST(TimetableWeekViewTest, PeriodsLateRowAndScaleFollowLayoutSwitchAndHeight)
{
    const TimetableWeek week = busyWeek();
    const TimegridUnitList units = lateSchoolDayGrid();
    struct Case
    {
        const char* name;
        WeekSurfaceInputs inputs;
        int visible;
        bool lateRow;
    };
    // The inputs begin with mobile, expanded and the selected day, followed by the time grid and
    // the available height. The selected day matters only on mobile: day 2 is Tuesday and reads
    // dayPeriods[1], while the desktop rows use the periods of the whole week.
    const Case cases[] = {
        // Tuesday's ninth period is shown on the grid at once.
        {"desktop, compact", {false, false, 1, units, 1000, 0}, week.weekPeriods.compact(), true},
        {"desktop, expanded", {false, true, 1, units, 1000, 0}, week.weekPeriods.full(), true},
        {"mobile Monday, compact", {true, false, 1, units, 1000, 0}, week.dayPeriods[0].compact(), true},
        {"mobile Tuesday, expanded", {true, true, 2, units, 1000, 0}, week.dayPeriods[1].full(), true},
    };
    for (const Case& c : cases) {
        const WeekSurface surface = TimetableWeekViewModel::surfaceOf(week, c.inputs);
        EXPECT_EQ(surface.visiblePeriods, c.visible) << c.name;
        // No day means that the whole week decides about the late row; on mobile it is the
        // selected day alone.
        EXPECT_EQ(surface.lateRowShown,
                  TimetableMergeHelper::showExpandPeriodsButton(
                      week.days, c.inputs.mobile ? std::optional<int>(c.inputs.selectedDay) : std::nullopt,
                      c.inputs.mobile ? week.dayPeriods[c.inputs.selectedDay - 1] : week.weekPeriods))
            << c.name;
        const double base = densityBasePpm(0);
        // On mobile the scale stays at the base value whatever the height. On the desktop it is
        // derived from the 1000 available, less what the day row and the late row need, over the
        // span of the visible periods.
        EXPECT_DOUBLE_EQ(surface.scale, c.inputs.mobile
                                            ? base
                                            : desktopScale(base, 1000, untisDayRowHeight(week.days),
                                                           surface.lateRowShown, weekSpan(units, c.visible)))
            << c.name;
    }
    // Guards the fixture: if both numbers were equal, the compact and expanded rows above could
    // not tell the two apart.
    EXPECT_LT(week.weekPeriods.compact(), week.weekPeriods.full());
}

TEST(TimetableWeekViewTest, RowsOfADayAreItsStoredLessonsInOrderWithoutImportedOnes)
{
    const TimetableWeek week = busyWeek();
    const QList<ScheduleEntity> monday = TimetableWeekViewModel::rowsOf(week, 1);
    // Monday holds two lessons, s1 and the imported one in period 3, so a size of 1 shows that the
    // imported one is left out.
    ASSERT_EQ(monday.size(), 1);
    EXPECT_EQ(monday.first().id, QStringLiteral("s1"));
    EXPECT_EQ(TimetableWeekViewModel::rowsOf(week, 2).first().id, QStringLiteral("s2"));
    EXPECT_TRUE(TimetableWeekViewModel::rowsOf(week, 3).isEmpty());
}

TEST(TimetableWeekViewTest, AnUnchangedWeekOrHeightChangesNothingTheDaysHangOn)
{
    TimetableWeekViewModel view;
    view.setDisplay(WeekReady{busyWeek()});
    // Week and height are set before the spies exist, so the signals of this first setup are not
    // counted.
    view.setAvailableHeight(800);
    QSignalSpy week(&view, &TimetableWeekViewModel::weekChanged);
    QSignalSpy rows(&view, &TimetableWeekViewModel::rowsChanged);

    // The same week again, as a fresh value.
    view.setDisplay(WeekReady{busyWeek()});
    // busyWeek builds a new object each time, so the comparison has to go by content and not by
    // identity. Otherwise each refresh would rebuild the days.
    EXPECT_EQ(week.size(), 0);
    EXPECT_EQ(rows.size(), 0);
    view.setAvailableHeight(1200);
    EXPECT_EQ(week.size(), 0);
    // A new height changes the scale and so the rows, once, but not the week. It also takes effect
    // without animation, while the switch to expanded below is animated.
    EXPECT_EQ(rows.size(), 1);
    EXPECT_FALSE(view.sizeAnimated());
    view.setExpanded(true);
    EXPECT_EQ(week.size(), 0);
    EXPECT_TRUE(view.sizeAnimated());
    view.setDisplay(WeekReady{busyWeek(kShownMonday.addDays(7))});
    // The same lessons seven days later are a different week, which is the first change here that
    // may announce one.
    EXPECT_EQ(week.size(), 1);
    // Another time grid moves the rows, not the week.
    const qsizetype rowsBefore = rows.size();
    // No time grid was set on the view before this, so the call is a real change. It must announce
    // the rows exactly once.
    view.setUnits(lateSchoolDayGrid());
    EXPECT_EQ(week.size(), 1);
    EXPECT_EQ(rows.size(), rowsBefore + 1);
}

TEST(TimetableWeekViewTest, TheAppBarRangeAndTheLateRowWords)
{
    EXPECT_EQ(TimetableScreenModel::getWeekRangeText(weekDay("2024-01-08")), QStringLiteral("8.1. - 12.1."));
    // The range runs from Monday to Friday, four days later, so it can cross the turn of the year:
    // 30 December 2024 ends on 3 January. Days and months have no leading zeros, and the year is
    // not shown.
    EXPECT_EQ(TimetableScreenModel::getWeekRangeText(weekDay("2024-12-30")), QStringLiteral("30.12. - 3.1."));
    LateHoursToggleRowModel row;
    // A new row model starts collapsed, so its label offers to show the later periods.
    EXPECT_EQ(row.label(), QStringLiteral("Spätere Stunden anzeigen"));
    row.setExpanded(true);
    EXPECT_EQ(row.label(), QStringLiteral("Weniger anzeigen"));
}

}  // namespace
}  // namespace sorvantik
