/*
 * Runs the desktop week grid and the mobile agenda as real QML in a test window and checks what
 * they draw and how they answer keys, clicks, drags and pulls; three plain tests before that cover
 * chip measures, the reveal offset and the row model. The fixture's `show` fills a week model and
 * a manual clock, then loads one page holding both views, of which a flag activates one.
 * Everything else in the fixture works on that page, so `show` comes first. Tests look items up by
 * objectName and compare cells as strings, so those names and formats must stay in step with the
 * QML.
 */
#include "app/core/presentation/keyboard/grid_focus_cell.h"
#include "app/core/presentation/keyboard/tests/keyboard_scene.h"
#include "app/core/school_year/active_year.h"
#include "app/core/time/time_providers.h"
#include "app/features/timetable/presentation/week_grid/desktop_grid_model.h"
#include "app/features/timetable/presentation/mobile_agenda_model.h"
#include "app/features/timetable/presentation/week_grid/time_cell_rows_model.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_rows.h"
#include "app/features/timetable/presentation/week_grid/timetable_grid_view_model.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "app/features/timetable/presentation/timetable_week_view.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_nav_controller.h"
#include "tests/support/manual_clock.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Declared outside the namespace because the QML module tooling defines these functions globally.
void qml_register_types_Sorvantik_Timetable();
void qml_register_types_Sorvantik_Keyboard();

namespace sorvantik {
namespace {

// Taking the address gives the linker a reference to the type registration. With a statically
// linked QML module the registering object could otherwise be dropped, and the imports below would
// not find their types. Nothing reads the constant, hence `maybe_unused`.
[[maybe_unused]] const auto linkTimetableTypes = &qml_register_types_Sorvantik_Timetable;
[[maybe_unused]] const auto linkKeyboardTypes = &qml_register_types_Sorvantik_Keyboard;

// The drawn days are 8 to 12 January 2024. Tests pass the 10th as a today inside the week and
// Saturday the 13th as one that has no column.
const CalendarDay monday = CalendarDay::of(2024, 1, 8);

// Periods 1 to 4 from 08:00, 45 minutes each with 5-minute breaks; `without` leaves one out.
TimegridUnitList grid(int without = 0)
{
    std::vector<TimegridUnitEntity> units;
    for (int period = 1; period <= 4; ++period) {
        if (period != without) {
            // Computed from the period number and not from the previous period, so leaving one out
            // does not shift the later ones: period 4 starts at 480 + 150 = 630, or 10:30, with or
            // without period 3.
            const int start = 8 * 60 + (period - 1) * 50;
            const int end = start + 45;
            units.push_back(TimegridUnitEntity{
                period, ClockTime::of(start / 60, start % 60), ClockTime::of(end / 60, end % 60), {}});
        }
    }
    return makeTimegridUnitList(units);
}

TimetableLesson lesson(const char* name, int period, int count = 1)
{
    // The class name also ends up in the tile's objectName, "tile 7b", so names must differ within
    // a week for a tile to be found without doubt.
    TimetableLesson lesson;
    lesson.className = QString::fromLatin1(name);
    lesson.subject = QStringLiteral("Mathe");
    lesson.period = period;
    lesson.periodCount = count;
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("id-") + lesson.className;
    schoolClass.name = lesson.className;
    lesson.schoolClass = schoolClass;
    return lesson;
}

TimetableDayList emptyWeek()
{
    // Monday to Friday in order, so a weekday sits at its number minus one: `days[2]` is
    // Wednesday.
    TimetableDayList days;
    for (int weekday = 1; weekday <= 5; ++weekday) {
        days.append(TimetableDayData{weekday, {}, {}, DayBlock::none, std::nullopt});
    }
    return days;
}

// The week of those days on that grid, every day with the grid's periods.
TimetableWeek weekOf(const TimetableDayList& days, const TimegridUnitList& units)
{
    // The same slots and periods serve all five days. The lists below have a fixed length of 5,
    // which fits the weeks that `emptyWeek` makes; a week of another length would need them
    // changed too.
    const DaySlots slots = DaySlots::cached(units);
    const DayPeriods periods = DayPeriods::of(slots, 0);
    return TimetableWeek{monday, days, periods, QList<DayPeriods>(5, periods), QList<DaySlots>(5, slots)};
}

const QByteArray imports = "import Sorvantik.Keyboard\nimport Sorvantik.Timetable";

// Both views over the same inputs, every action recorded; the shown one is chosen by `mobile`.
const QByteArray views = R"(
Item {
    id: page
    property var actions: []
    function note(text) { page.actions = page.actions.concat([text]) }

    Rectangle { objectName: "before"; width: 60; height: 20; activeFocusOnTab: true }
    Loader {
        active: !mobile
        y: 30
        width: viewWidth
        height: 560
        sourceComponent: DesktopGridView {
            objectName: "grid"
            week: weekModel
            classes: []
            pixelsPerMinute: gridScale
            availableWidth: viewWidth
            onEmptySlotAction: (weekday, period) => page.note("free " + weekday + " " + period)
            onLessonAction: (call, className, period, day) => page.note("lesson " + className + " " + period + " " + day)
        }
    }
    Loader {
        active: mobile
        y: 30
        width: viewWidth
        height: 560
        sourceComponent: MobileAgendaView {
            objectName: "agenda"
            week: weekModel
            classes: []
            interactive: agendaInteractive
            onEmptySlotAction: (weekday, period) => page.note("free " + weekday + " " + period)
            onLessonAction: (call, className, period, day) => page.note("lesson " + className + " " + period + " " + day)
        }
    }
}
)";

// Holds the inputs of a scene and the scene itself. A test may call `show` several times, each
// call replacing the scene, and reads or operates the page through the helpers below.
class GridViewsTest : public ::testing::Test
{
protected:
    // Fails a test whose last scene gave QML warnings, such as a binding to a missing name. Tests
    // that call `show` in a loop check at the end of each round as well, because the next call
    // discards the scene along with its warnings. Without a loaded scene there may be no `view` to
    // ask.
    void TearDown() override
    {
        if (loaded) {
            EXPECT_EQ(view->qml.takeWarnings(), QStringList());
        }
    }

    // Shows the desktop grid (or the agenda) of that week at that moment.
    void show(const TimetableDayList& days, const QDateTime& now, bool mobile = false, double width = 700,
              const TimegridUnitList& units = grid())
    {
        // Clock and model are filled before the new scene exists, so its bindings see the finished
        // week from their first evaluation. A scene from an earlier call is still alive here and
        // goes when `view` is assigned.
        clock->setLocal(now);
        // Kept so that `setDays` can build its week on the same grid.
        shownUnits = units;
        weekModel.setMobile(mobile);
        weekModel.setUnits(units);
        weekModel.setDisplay(WeekReady{weekOf(days, units)});
        view = std::make_unique<test::KeyboardScene>(
            QSize(800, 600), std::vector<Override>{clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
                                                   activeYearProvider.overrideWithValue(QStringLiteral("23/24"))});
        // Set before `load`, because the page refers to these by bare name and its Loaders read
        // `mobile` while they are created. The model is passed as a pointer and stays owned by the
        // fixture.
        QQmlContext& context = *view->qml.engine().rootContext();
        context.setContextProperty(QStringLiteral("weekModel"), &weekModel);
        context.setContextProperty(QStringLiteral("viewWidth"), width);
        context.setContextProperty(QStringLiteral("mobile"), mobile);
        context.setContextProperty(QStringLiteral("gridScale"), 1);
        context.setContextProperty(QStringLiteral("agendaInteractive"), true);
        // Comes last so that an entry with the name of a default replaces it, as the scroll test
        // does with `gridScale`.
        for (auto it = extraContext.cbegin(); it != extraContext.cend(); ++it) {
            context.setContextProperty(it.key(), it.value());
        }
        // On failure the assertion leaves this function, which must return void for that. On a
        // first call `loaded` then stays false and TearDown asks for no warnings.
        ASSERT_TRUE(view->load(imports, views));
        loaded = true;
        view->frame();
    }

    QQuickItem* find(const QString& name) { return view->find(name); }
    QStringList actions() { return view->item()->property("actions").toStringList(); }
    // Gives "period/weekday:lane", so "1/5:0" is Friday's first period in lane 0, or "nichts" when
    // the focus is on something other than a grid cell.
    QString focusedCell()
    {
        auto* cell = qobject_cast<GridFocusCell*>(view->focused());
        return cell ? cell->rowKey().toString() + QLatin1Char('/') + cell->colKey().toString()
                    : QStringLiteral("nichts");
    }
    void clickAt(QQuickItem* item, QPointF at = {})
    {
        // A null point stands for the item's centre, so (0, 0) cannot be asked for as a corner.
        // The position is mapped to the scene because the mouse event goes to the window and not
        // to the item.
        const QPointF local = at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at;
        QTest::mouseClick(&view->qml.view(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
        view->frame();
    }
    // Gives the running scene a new week, unlike `show`, which starts over. Tests use it to see
    // which items and positions survive an update.
    void setDays(const TimetableDayList& days)
    {
        weekModel.setDisplay(WeekReady{weekOf(days, shownUnits)});
        view->frame();
    }
    // Read from the current scene's container, so a selection made in one scene is looked up in
    // that same scene.
    TimetableNavState nav() { return view->container().read(timetableNavProvider); }

    // Shared with the scene's clock override; setting it in `show` is what decides which day
    // counts as today.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    // The week both views draw; it outlives the scene.
    TimetableWeekViewModel weekModel;
    TimegridUnitList shownUnits;
    std::unique_ptr<test::KeyboardScene> view;
    bool loaded = false;
    // Published after the defaults of `show`.
    QVariantMap extraContext;
};

// A Wednesday, 10:00.
const QDateTime wednesday(QDate(2024, 1, 10), QTime(10, 0));

// All three measures shrink with the strip, from {54, 8, 28} at 360 to {40, 2, 20} at 200.
TEST(ChipStripMeasuresTest, TheSlotGapAndLabelFollowTheStripWidth)
{
    struct Case
    {
        double width;
        ChipStripMeasures expected;
    };
    const Case cases[] = {{360, {54, 8, 28}}, {220, {44, 4, 22}}, {200, {40, 2, 20}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChipStripMeasures::of(c.width), c.expected) << c.width;
    }
}

// -1 means that no scrolling is needed. At offset 100 the view covers 100 to 200, so 120 to 170 is
// already in it. A target below is brought up until its end meets the lower edge: 180 + 50 - 100 =
// 130. One of 300 cannot fit, so its start is shown instead of its end, which would give 380.
TEST(RevealOffsetTest, TheLeastScrollShowsTheTarget)
{
    struct Case
    {
        const char* name;
        double start;
        double length;
        double offset;
        double expected;
    };
    // A view 100 high.
    const Case cases[] = {
        {"shown", 120, 50, 100, -1},
        {"above", 40, 50, 100, 40},
        {"below", 180, 50, 100, 130},
        {"taller than the view", 180, 300, 100, 180},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(revealOffset(c.start, c.length, c.offset, 100), c.expected) << c.name;
    }
}

// Views keep a delegate as long as its row survives, so `setRows` has to match rows by period and
// report removals, insertions and moves instead of resetting the model.
TEST(GridLayerRowsTest, RowsThatStayKeepTheirPlaceInTheModelAndOnlyChangeTheirValues)
{
    TimeCellRowsModel model;
    // Keyed by period; the value is where it starts.
    const auto rows = [](std::initializer_list<std::pair<int, double>> entries) {
        QList<TimeCellRow> list;
        for (const auto& [period, top] : entries) {
            list.append({period, QString::number(period) + QLatin1Char('.'), QStringLiteral("08:00"), top, 45});
        }
        return list;
    };
    model.setRows(rows({{1, 0}, {2, 0}, {3, 0}}));
    // Persistent indexes follow their row through moves and turn invalid when it is removed. `b`
    // is on period 2 and `c` on period 3, so a row that was removed and inserted again would show
    // up as an invalid index.
    const QPersistentModelIndex b(model.index(1));
    const QPersistentModelIndex c(model.index(2));
    // Created after the first `setRows`, so they count the second and third calls alone.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // 1 goes, 4 comes between, 3 moves before 2 and changes where it starts.
    model.setRows(rows({{3, 50}, {4, 0}, {2, 0}}));
    // One removal for period 1 and one insertion for period 4. The change of order must not add to
    // either count.
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    ASSERT_EQ(changed.size(), 1);
    const int startRole = model.roleNames().key("startY");
    // The third argument of dataChanged lists the roles. Period 3 changed its start and nothing
    // else, so no other binding needs to run again.
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{startRole});
    ASSERT_TRUE(b.isValid() && c.isValid());
    // Period 3 has moved from row 2 to the front, and period 2 from row 1 to the end, behind the
    // new period 4.
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(b.row(), 2);
    EXPECT_DOUBLE_EQ(c.data(startRole).toDouble(), 50);
    EXPECT_EQ(model.index(1).data(model.roleNames().key("number")).toString(), QStringLiteral("4."));
    EXPECT_EQ(model.rows(), rows({{3, 50}, {4, 0}, {2, 0}}));

    // The same list again changes nothing.
    model.setRows(rows({{3, 50}, {4, 0}, {2, 0}}));
    // The spies keep counting, so the totals of the second call must stand unchanged.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(inserted.size() + removed.size(), 2);
}

TEST_F(GridViewsTest, TheGridRowIsAtLeast600WideAndScrollsSidewaysBelowThat)
{
    struct Case
    {
        double available;
        double rowWidth;
        double scrollRoom;
    };
    // At 580 the row keeps its 600, which leaves 20 to scroll. The day columns are (700 - 60) / 5
    // = 128 wide in the first case and (600 - 60) / 5 = 108 in the second.
    const Case cases[] = {{700, 700, 0}, {580, 600, 20}};
    for (const Case& c : cases) {
        show(emptyWeek(), wednesday, false, c.available);
        QQuickItem* row = find(QStringLiteral("weekGridRow"));
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->property("contentWidth").toDouble(), c.rowWidth) << c.available;
        EXPECT_DOUBLE_EQ(row->property("contentWidth").toDouble() - row->width(), c.scrollRoom) << c.available;
        EXPECT_EQ(row->property("interactive").toBool(), c.scrollRoom > 0) << c.available;
        // Five equal day columns beside the 60-pixel time column.
        EXPECT_DOUBLE_EQ(find(QStringLiteral("dayColumn 5"))->width(), (c.rowWidth - 60) / 5) << c.available;
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

TEST_F(GridViewsTest, KeyMovesScrollTheGridSidewaysToTheirDay)
{
    // On a Saturday no drawn day is today, so Tab enters on Monday and End has the full way to go.
    // The width of 580 leaves 20 pixels to scroll.
    show(emptyWeek(), QDateTime(QDate(2024, 1, 13), QTime(10, 0)), false, 580);
    QQuickItem* row = find(QStringLiteral("weekGridRow"));
    find(QStringLiteral("before"))->forceActiveFocus();
    view->press(Qt::Key_Tab);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/1:0"));
    view->press(Qt::Key_End);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/5:0"));
    // Friday's column ends at 600, and a view of 580 reaches that edge at 20, the furthest it can
    // go.
    EXPECT_DOUBLE_EQ(row->property("contentX").toDouble(), 20);
    // Monday's column is in view as it is: the grid stays.
    view->press(Qt::Key_Home);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/1:0"));
    EXPECT_DOUBLE_EQ(row->property("contentX").toDouble(), 20);
}

TEST_F(GridViewsTest, AHolidayWednesdayIsTintedLabelledAndTakesNoFocusTapOrTimeLine)
{
    TimetableDayList days = emptyWeek();
    // The holiday is also today, so the marks for today and for a blocked day meet in one column.
    days[2].block = DayBlock::holiday;
    days[0].lessons = {lesson("7b", 2)};
    show(days, wednesday);

    // The tint is checked by its alpha alone: an ordinary day's frame is fully transparent, and
    // the exact colour is left open.
    QQuickItem* frame = find(QStringLiteral("dayFrame 3"));
    EXPECT_NE(frame->property("color").value<QColor>().alpha(), 0);
    EXPECT_EQ(find(QStringLiteral("dayFrame 2"))->property("color").value<QColor>().alpha(), 0);
    // Today's border, even on the holiday.
    EXPECT_EQ(frame->property("border").value<QObject*>()->property("width").toInt(), 2);
    EXPECT_EQ(find(QStringLiteral("dayShortLabel 3"))->property("text").toString(), QStringLiteral("Ferien"));
    EXPECT_TRUE(find(QStringLiteral("dayShortLabel 3"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("dayShortLabel 2"))->isVisible());
    EXPECT_EQ(find(QStringLiteral("dayHeader 3"))->property("text").toString(), QStringLiteral("Mi\n10.1."));
    QQuickItem* label = find(QStringLiteral("blockLabel 3"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("FERIEN"));
    EXPECT_DOUBLE_EQ(label->rotation(), -90);
    // 10:00 falls into period 3, which runs from 09:40 to 10:25, and Wednesday is on show, so it
    // is the holiday that keeps the line away.
    EXPECT_EQ(find(QStringLiteral("nowLine")), nullptr);

    // Taps on the holiday's periods do nothing; Tab enters at Monday's first cell, and the
    // arrows skip the holiday.
    clickAt(find(QStringLiteral("blockedSlot 3 1")));
    EXPECT_EQ(actions(), QStringList());
    // The rectangle in front of the views is a Tab stop of its own; starting there makes a single
    // Tab enter the grid.
    find(QStringLiteral("before"))->forceActiveFocus();
    view->press(Qt::Key_Tab);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/1:0"));
    // The first press goes to Tuesday, the second passes Wednesday and lands on Thursday.
    view->press(Qt::Key_Right);
    view->press(Qt::Key_Right);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/4:0"));
}

TEST_F(GridViewsTest, TheTimeLineAndTheBorderMarkTodayAndTabEntersThere)
{
    struct Case
    {
        const char* name;
        QDateTime now;
        int highlighted;  // 0: none
        const char* entry;
    };
    const Case cases[] = {
        {"Wednesday", wednesday, 3, "1/3:0"},
        {"Saturday", QDateTime(QDate(2024, 1, 13), QTime(10, 0)), 0, "1/1:0"},
    };
    for (const Case& c : cases) {
        TimetableDayList days = emptyWeek();
        // Monday's first cell holds a lesson, so the Saturday case also shows that Tab can enter
        // on a taken cell.
        days[0].lessons = {lesson("7b", 1)};
        show(days, c.now);
        for (int weekday = 1; weekday <= 5; ++weekday) {
            QObject* border = find(QStringLiteral("dayFrame %1").arg(weekday))->property("border").value<QObject*>();
            EXPECT_EQ(border->property("width").toInt(), weekday == c.highlighted ? 2 : 0) << c.name << weekday;
        }
        // On Saturday the time of day would fit the grid, but no column belongs to today, so the
        // line is missing.
        EXPECT_EQ(find(QStringLiteral("nowLine")) != nullptr, c.highlighted != 0) << c.name;
        find(QStringLiteral("before"))->forceActiveFocus();
        view->press(Qt::Key_Tab);
        EXPECT_EQ(focusedCell(), QString::fromLatin1(c.entry)) << c.name;
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

TEST_F(GridViewsTest, APeriodWithoutSlotLeavesItsPlaceEmptyInBothViews)
{
    for (const bool mobile : {false, true}) {
        // On a Wednesday the agenda opens on day 3, so the same "freeSlot 3 n" names can be looked
        // for in both views.
        show(emptyWeek(), wednesday, mobile, mobile ? 390 : 700, grid(3));
        for (int period = 1; period <= 4; ++period) {
            EXPECT_EQ(find(QStringLiteral("freeSlot 3 %1").arg(period)) != nullptr, period != 3) << mobile << period;
        }
        // Period 4 sits where its slot begins: 150 minutes after 08:00.
        QQuickItem* fourth = find(QStringLiteral("freeSlot 3 4"));
        // The page hands its scale to the desktop grid alone; the agenda draws at 1.8 pixels a
        // minute. Period 4 therefore begins at 150 in the grid and at 270 in the agenda.
        const double scale = mobile ? 1.8 : 1;
        EXPECT_DOUBLE_EQ(fourth->parentItem()->y(), 150 * scale) << mobile;
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

TEST_F(GridViewsTest, ARebuildKeepsTheTilesOfLessonsThatStay)
{
    TimetableDayList days = emptyWeek();
    days[0].lessons = {lesson("7b", 1)};
    show(days, wednesday);
    // A QPointer turns null when its item is destroyed. That tells a tile that was kept from a new
    // one with the same name.
    QPointer<QQuickItem> tile = find(QStringLiteral("tile 7b"));
    ASSERT_NE(tile, nullptr);

    // The new lesson takes the same period, so the tile that stays has to change its lane count
    // from one to two while being kept.
    days[0].lessons.append(lesson("8a", 1));
    days[1].lessons = {lesson("9c", 2)};
    setDays(days);
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(find(QStringLiteral("tile 7b")), tile.data());
    // It now shares its period: half the width of Monday's body.
    EXPECT_DOUBLE_EQ(tile->width(), find(QStringLiteral("dayBody 1"))->width() / 2);
    EXPECT_NE(find(QStringLiteral("tile 9c")), nullptr);
}

TEST_F(GridViewsTest, TheScrollPositionOutlivesARebuild)
{
    // 195 minutes at 4 pixels a minute: the body is taller than the view.
    extraContext.insert(QStringLiteral("gridScale"), 4);
    TimetableDayList days = emptyWeek();
    days[0].lessons = {lesson("7b", 1)};
    show(days, wednesday);
    QQuickItem* scroll = find(QStringLiteral("weekGridScroll"));
    // The body is 780 high against at most 560 visible, so 120 is well within the scroll range,
    // and a different value afterwards would not come from a limit on the range.
    scroll->setProperty("contentY", 120);
    days[1].lessons = {lesson("8a", 3)};
    setDays(days);
    EXPECT_NE(find(QStringLiteral("tile 8a")), nullptr);
    EXPECT_DOUBLE_EQ(scroll->property("contentY").toDouble(), 120);
}

TEST_F(GridViewsTest, TheAgendaOfAWeekStillLoadingIgnoresTaps)
{
    // Has to be set before `show`, which copies these values into the page; it replaces the
    // default of true.
    extraContext.insert(QStringLiteral("agendaInteractive"), false);
    TimetableDayList days = emptyWeek();
    days[2].lessons = {lesson("7b", 1)};
    show(days, wednesday, true, 390);
    // Both kinds of target are tried, a lesson and a free period, as each has its own action.
    clickAt(find(QStringLiteral("tile 7b")));
    clickAt(find(QStringLiteral("freeSlot 3 2")));
    EXPECT_EQ(actions(), QStringList());
}

TEST_F(GridViewsTest, OverlappingLessonsShareTheAgendaDayColumnAndStayInsideIt)
{
    struct Case
    {
        double width;
        int lessons;
        double tileWidth;
    };
    // 390: a phone; 504: the content beside the navigation rail of a 620-pixel window.
    const Case cases[] = {{390, 3, 101}, {504, 2, 208.5}};
    for (const Case& c : cases) {
        TimetableDayList days = emptyWeek();
        const char* names[] = {"5a", "6b", "7c"};
        for (int i = 0; i < c.lessons; ++i) {
            days[2].lessons.append(lesson(names[i], 2));
        }
        show(days, wednesday, true, c.width);
        QQuickItem* column = find(QStringLiteral("agendaDay"));
        ASSERT_NE(column, nullptr);
        // 87 pixels of the width go to what stands beside the column. That leaves 303 for three
        // lanes of 101, or 417 for two of 208.5.
        EXPECT_DOUBLE_EQ(column->width(), c.width - 87);
        for (int i = 0; i < c.lessons; ++i) {
            QQuickItem* tile = find(QStringLiteral("tile ") + QString::fromLatin1(names[i]));
            ASSERT_NE(tile, nullptr);
            EXPECT_DOUBLE_EQ(tile->width(), c.tileWidth) << c.width << names[i];
            EXPECT_GE(tile->x(), 0);
            // The last lane ends exactly on the column's edge, so the sum of position and width
            // needs a little room for rounding.
            EXPECT_LE(tile->x() + tile->width(), column->width() + 1e-9) << c.width << names[i];
        }
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

TEST_F(GridViewsTest, TheAgendaDrawsTheTimeLineOnlyOnTodayAndTabEntersTheShownDay)
{
    struct Case
    {
        int selected;
        bool today;
        const char* entry;
    };
    for (const Case c : {Case{3, true, "1/3:0"}, Case{2, false, "1/2:0"}}) {
        show(emptyWeek(), wednesday, true, 390);
        // The selection lives in the scene's container and so can be made only after `show`, which
        // would otherwise open on today.
        view->container().notifier(timetableNavProvider)->selectDay(c.selected);
        view->frame();
        EXPECT_EQ(find(QStringLiteral("nowLine")) != nullptr, c.today) << c.selected;
        // Past the day buttons to the agenda's one stop.
        find(QStringLiteral("before"))->forceActiveFocus();
        // Limited to four presses, so a missing cell ends in a failed comparison below instead of
        // an endless loop.
        for (int stop = 0; stop < 4 && qobject_cast<GridFocusCell*>(view->focused()) == nullptr; ++stop) {
            view->press(Qt::Key_Tab);
        }
        EXPECT_EQ(focusedCell(), QString::fromLatin1(c.entry)) << c.selected;
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

TEST_F(GridViewsTest, ChipsSelectOtherDaysAndTheSelectedChipChangesNothing)
{
    show(emptyWeek(), wednesday, true, 390);
    // The starting day comes from the clock, Wednesday the 10th; the clicks below build on one
    // another from there.
    ASSERT_EQ(nav(), (TimetableNavState{monday, 3}));
    clickAt(find(QStringLiteral("chip 3")));
    EXPECT_EQ(nav(), (TimetableNavState{monday, 3}));
    clickAt(find(QStringLiteral("chip 5")));
    EXPECT_EQ(nav(), (TimetableNavState{monday, 5}));
    // The step after Friday goes to Monday of the next week, past the weekend, and the step back
    // returns to Friday.
    clickAt(find(QStringLiteral("nextDay")));
    EXPECT_EQ(nav(), (TimetableNavState{monday.addDays(7), 1}));
    clickAt(find(QStringLiteral("previousDay")));
    EXPECT_EQ(nav(), (TimetableNavState{monday, 5}));
}

// Distance is the same 200 pixels in each case; speed decides. Ten moves of 20 pixels at 10 ms
// each make a fling, the same moves at 400 ms take about four seconds and leave the day alone.
TEST_F(GridViewsTest, OnlyAQuickSidewaysDragStepsADay)
{
    struct Case
    {
        const char* name;
        int dx;
        int stepMs;
        bool onTile;
        TimetableNavState expected;
    };
    const Case cases[] = {
        {"a fling left on Friday", -200, 10, false, {monday.addDays(7), 1}},
        {"a fling right", 200, 10, false, {monday, 4}},
        {"a fling that starts on a lesson", -200, 10, true, {monday.addDays(7), 1}},
        {"a slow drag", -200, 400, false, {monday, 5}},
    };
    for (const Case& c : cases) {
        TimetableDayList days = emptyWeek();
        days[4].lessons = {lesson("7b", 1)};
        show(days, wednesday, true, 390);
        // Friday is the interesting start: a step forward has to change the week, a step back
        // leads to Thursday.
        view->container().notifier(timetableNavProvider)->selectDay(5);
        view->frame();
        QQuickWindow* window = &view->qml.view();
        QQuickItem* tile = find(QStringLiteral("tile 7b"));
        ASSERT_NE(tile, nullptr);
        // On the tile the press lands 20 pixels below its top edge, halfway across; otherwise it
        // uses a fixed point in the window.
        const QPoint start = c.onTile ? tile->mapToScene(QPointF(tile->width() / 2, 20)).toPoint() : QPoint(200, 400);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            // Multiplied before dividing, so the integer steps add up to the full distance: -20,
            // -40 and so on to -200.
            QTest::mouseMove(window, start + QPoint(c.dx * step / 10, 0), c.stepMs);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(c.dx, 0), c.stepMs);
        view->frame();
        EXPECT_EQ(nav(), c.expected) << c.name;
        // A drag that began on a lesson must not count as a tap on it when the button is released.
        EXPECT_EQ(actions(), QStringList()) << c.name;
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

// The pull is spread over ten moves, 15 pixels each for the long one and 3 for the short one. The
// long one has to start a synchronisation, the short one must not.
TEST_F(GridViewsTest, PullingEitherViewFarEnoughSynchronisesTheWeekOnce)
{
    struct Case
    {
        bool mobile;
        int pull;
        int refreshes;
    };
    const Case cases[] = {{false, 150, 1}, {false, 30, 0}, {true, 150, 1}, {true, 30, 0}};
    for (const Case& c : cases) {
        // Everything fits: the area can still be pulled.
        show(emptyWeek(), wednesday, c.mobile, c.mobile ? 390 : 700);
        QObject* viewItem = find(c.mobile ? QStringLiteral("agenda") : QStringLiteral("grid"));
        // Each view offers its model under its own property name, but both can be read as the
        // common base type that has the refreshing state.
        auto* model = viewItem->property(c.mobile ? "agendaModel" : "gridModel").value<TimetableGridViewModel*>();
        ASSERT_NE(model, nullptr);
        // Listens before the gesture starts, so that the switch to refreshing is counted even if
        // it ends again at once.
        QSignalSpy refreshing(model, &TimetableGridViewModel::refreshingChanged);
        QQuickWindow* window = &view->qml.view();
        const QPoint start(30, 150);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, start + QPoint(0, c.pull * step / 10), 20);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, c.pull), 20);
        view->frame();
        // The synchronisation without a WebUntis connection ends at once; the indicator goes.
        for (int turn = 0; turn < 20 && model->refreshing(); ++turn) {
            // Lets the event loop run so that the synchronisation can finish, for at most 20 turns
            // of 10 ms.
            QTest::qWait(10);
        }
        EXPECT_FALSE(model->refreshing());
        // Each synchronisation changes the state twice, on and off again. A count of 4 would mean
        // that one pull had started two, and a short pull must leave it at 0.
        EXPECT_EQ(refreshing.size(), 2 * c.refreshes) << c.mobile << " " << c.pull;
        EXPECT_EQ(view->qml.takeWarnings(), QStringList());
    }
}

}  // namespace
}  // namespace sorvantik
