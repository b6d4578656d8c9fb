/*
 * Renders one Tuesday in a real QML scene and checks it with keys, clicks, the clock and a subject
 * that contains markup. SetUp builds the day's values, publishes them as context properties and
 * then loads the page; the page notes each action as a text, which the tests compare. Time comes
 * from a manual clock, and the engine's network access is replaced by one that counts requests.
 * After each test the QML warnings must be empty, so a broken binding fails a test even when its
 * own checks pass.
 */
#include "app/core/presentation/keyboard/grid_focus_cell.h"
#include "app/core/presentation/keyboard/tests/keyboard_scene.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "app/features/timetable/presentation/week_grid/grid_scale.h"
#include "app/features/timetable/presentation/week_grid/timetable_geometry_object.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "tests/support/manual_clock.h"

#include <QAccessible>
#include <QNetworkAccessManager>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

// These registration functions are defined with the QML modules and live in the global namespace,
// so they are declared before the namespace opens.
void qml_register_types_Sorvantik_Timetable();
void qml_register_types_Sorvantik_Keyboard();

namespace sorvantik {
namespace {

// Taking the address makes the linker keep the module's registration code even when it comes from
// a static library. Without such a reference the imports could fail at run time.
[[maybe_unused]] const auto linkTimetableTypes = &qml_register_types_Sorvantik_Timetable;
[[maybe_unused]] const auto linkKeyboardTypes = &qml_register_types_Sorvantik_Keyboard;

// Atomic because a QML engine may create and use network access managers on several threads.
std::atomic<int> requests{0};

// Counts every request the engine's network access makes.
class CountingAccess final : public QNetworkAccessManager
{
protected:
    // Counts first and then passes the request on unchanged, so loading behaves as usual and an
    // attempt counts even if it fails.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class CountingAccessFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager* create(QObject* parent) override
    {
        // The engine passes the parent, and the parent deletes the manager.
        auto* access = new CountingAccess;
        access->setParent(parent);
        return access;
    }
};

TimegridUnitEntity unit(int period, int startHour, int startMinute, int endHour, int endMinute)
{
    return TimegridUnitEntity{period, ClockTime::of(startHour, startMinute), ClockTime::of(endHour, endMinute), {}};
}

// The id follows from the name, 7b becoming id-7b, so equal names mean the same class. Names are
// read as Latin-1.
SchoolClassEntity schoolClass(const char* name)
{
    SchoolClassEntity entity;
    entity.id = QStringLiteral("id-") + QString::fromLatin1(name);
    entity.name = QString::fromLatin1(name);
    return entity;
}

// The class name is set both on the lesson and on its linked class, so the tile has a linked class
// like a lesson from the user's own timetable. A count of 2 makes a double lesson that starts in
// the given period.
TimetableLesson lesson(const char* name, const QString& subject, int period, int count = 1)
{
    TimetableLesson lesson;
    lesson.className = QString::fromLatin1(name);
    lesson.subject = subject;
    lesson.period = period;
    lesson.periodCount = count;
    lesson.schoolClass = schoolClass(name);
    return lesson;
}

// One day of a fixed week laid out as the views lay it out: the empty periods and the lesson
// tiles with their places on the time axis, and the keyboard geometry, as context properties.
class DayColumnScene
{
public:
    // The member order matters: m_units is filled from the moved parameter before the span and the
    // geometry read it.
    DayColumnScene(int weekday, CalendarDay date, const QList<TimetableDayData>& days, TimegridUnitList units,
                   double scale)
        : m_weekday(weekday)
        , m_date(date)
        , m_units(std::move(units))
        , m_span(weekSpan(m_units, 8))
        , m_scale(scale)
        , m_geometry(TimetableGridGeometry({weekday}, days, 8, m_units))
    {
        const DaySlots slots = DaySlots::cached(m_units);
        const TimetableGridGeometry& geometry = m_geometry.geometry();
        for (const int period : geometry.rows()) {
            // With the grid starting at 08:00 and 2 pixels a minute, period 3 from 09:45 gets y =
            // (585 - 480) * 2 = 210 and a height of 45 * 2 = 90.
            const LessonSlot slot = *slots.slotFor(period);
            m_slots.append(QVariantMap{
                {QStringLiteral("period"), period},
                {QStringLiteral("y"), (slot.start.minutes() - m_span.start) * m_scale},
                {QStringLiteral("height"), (slot.end.minutes() - slot.start.minutes()) * m_scale},
                {QStringLiteral("free"), geometry.slotFree(TimetableGridCell{period, {weekday, 0}})},
                {QStringLiteral("blocked"), geometry.isBlocked(weekday)},
            });
        }
        const QList<LessonLayoutNode> nodes = geometry.nodesFor(weekday);
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            // A double lesson is one node over both periods: 9c runs from minute 585 to 675 and
            // gets a height of 180. Lessons at the same time split the width, so 7b and 8a each
            // have a share of 0.5.
            const LessonLayoutNode& node = nodes[i];
            m_tiles.append(QVariantMap{
                {QStringLiteral("lesson"), QVariant::fromValue(node.lesson)},
                {QStringLiteral("lane"), node.column},
                {QStringLiteral("share"), 1.0 / node.columnCount},
                {QStringLiteral("y"), (node.start - m_span.start) * m_scale},
                {QStringLiteral("height"), (node.end - node.start) * m_scale},
                {QStringLiteral("keepsCell"), geometry.keepsCell(weekday, i)},
            });
        }
    }

    // Must run before the page is loaded, because its bindings read these names at once. The lists
    // are handed over by value, but the geometry as a pointer into this object, which therefore
    // has to outlive the page.
    void publish(QQmlContext& context)
    {
        context.setContextProperty(QStringLiteral("slotCells"), m_slots);
        context.setContextProperty(QStringLiteral("tiles"), m_tiles);
        context.setContextProperty(QStringLiteral("dayUnits"), QVariant::fromValue(m_units));
        context.setContextProperty(QStringLiteral("dayFirstMinute"), m_span.start);
        context.setContextProperty(QStringLiteral("dayScale"), m_scale);
        context.setContextProperty(QStringLiteral("bodyHeight"), m_span.minutes() * m_scale);
        context.setContextProperty(QStringLiteral("dayDate"), m_date.toIso());
        context.setContextProperty(QStringLiteral("dayGeometry"), &m_geometry);
        context.setContextProperty(QStringLiteral("entry"), m_geometry.entryCellFor(m_weekday));
    }

private:
    int m_weekday;
    CalendarDay m_date;
    TimegridUnitList m_units;
    MinuteSpan m_span;
    double m_scale;
    TimetableGeometryObject m_geometry;
    QVariantList m_slots;
    QVariantList m_tiles;
};

const CalendarDay tuesday = CalendarDay::of(2024, 1, 9);
// Shown as rich text, this subject would make the engine fetch an image, and the request counter
// would notice.
const QString trap = QStringLiteral("<img src=http://127.0.0.1:1/x>");

// Tuesday of a fixed week at 2 pixels a minute: 7b and 8a at once in period 1, 9c in periods
// 3 and 4 (09:45–11:15, no break between), periods 2 and 5 free. Every action is recorded.
const QByteArray dayColumn = R"(
Item {
    id: page
    property var actions: []
    function note(text) { page.actions = page.actions.concat([text]) }

    Rectangle { objectName: "before"; width: 60; height: 20; activeFocusOnTab: true }
    GridFocusScope {
        id: scope
        objectName: "scope"
        y: 30
        width: 300
        height: bodyHeight
        geometry: dayGeometry
        entryCell: entry

        Repeater {
            model: slotCells
            EmptySlotCell {
                required property var modelData
                weekday: 2
                period: modelData.period
                y: modelData.y
                width: 300
                height: modelData.height
                free: modelData.free
                blocked: modelData.blocked
                onEmptySlotAction: (weekday, period) => page.note("free " + weekday + " " + period)
            }
        }
        Repeater {
            model: tiles
            LessonSlotCell {
                required property var modelData
                objectName: "tile " + tileModel.title
                lesson: modelData.lesson
                day: 2
                lane: modelData.lane
                x: modelData.lane * modelData.share * 300
                y: modelData.y
                width: modelData.share * 300
                height: modelData.height
                keepsCell: modelData.keepsCell
                units: dayUnits
                date: dayDate
                onLessonAction: (call, className, period, day) => page.note("lesson " + className + " " + period + " " + day)
            }
        }
        NowTimeLine {
            objectName: "nowLine"
            width: 300
            firstMinute: dayFirstMinute
            pixelsPerMinute: dayScale
            drawnHeight: bodyHeight
        }
    }
})";

class DayColumnViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One minute before the first period, so the time line starts out hidden.
        clock->setLocal(QDateTime(tuesday.toDate(), QTime(7, 59)));
        // Periods 3 and 4 touch at 10:30, while the others are separated by breaks. The double
        // lesson therefore fills its two periods without a gap.
        const TimegridUnitList units =
            makeTimegridUnitList({unit(1, 8, 0, 8, 45), unit(2, 8, 50, 9, 35), unit(3, 9, 45, 10, 30),
                                  unit(4, 10, 30, 11, 15), unit(5, 11, 30, 12, 15)});
        QList<TimetableDayData> days;
        for (int weekday = 1; weekday <= 5; ++weekday) {
            days.append(TimetableDayData{weekday, {}, {}, DayBlock::none, std::nullopt});
        }
        // The list starts with weekday 1, so index 1 is Tuesday, the weekday 2 used in the scene
        // and the page.
        days[1].lessons = {lesson("7b", QStringLiteral("Mathe"), 1), lesson("8a", trap, 1),
                           lesson("9c", QStringLiteral("Deutsch"), 3, 2)};
        scene = std::make_unique<DayColumnScene>(2, tuesday, days, units, 2.0);
        // The factory has to be in place before the engine creates its first network access,
        // otherwise requests would bypass the counter.
        view.qml.engine().setNetworkAccessManagerFactory(&access);
        scene->publish(*view.qml.engine().rootContext());
        // The counter is global and outlives a single test, so each one starts it from zero.
        requests = 0;
        ASSERT_TRUE(view.load("import Sorvantik.Keyboard\nimport Sorvantik.Timetable", dayColumn));
        view.frame();
    }
    void TearDown() override { EXPECT_EQ(view.qml.takeWarnings(), QStringList()); }

    QStringList actions() { return view.item()->property("actions").toStringList(); }
    void clearActions() { view.item()->setProperty("actions", QVariantList()); }
    // Gives period, weekday and lane of the focused cell: 1/2:0 is period 1 on Tuesday in the
    // first lane. When the focus is on something that is not a grid cell, the result is a word no
    // cell can match.
    QString focusedCell()
    {
        auto* cell = qobject_cast<GridFocusCell*>(view.focused());
        return cell ? cell->rowKey().toString() + QLatin1Char('/') + cell->colKey().toString()
                    : QStringLiteral("nichts");
    }
    // Clicks the item at that height, in the middle of its width.
    void clickAt(QQuickItem* item, qreal y)
    {
        // The height is measured from the item's top and mapped to the scene, so a test can aim at
        // a minute within a tile. The item must not be null.
        QTest::mouseClick(&view.qml.view(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, y)).toPoint());
        view.frame();
    }

    // Clock, factory and scene are declared before the view. Members are destroyed in reverse
    // order, so the view goes first while everything it refers to still exists.
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    CountingAccessFactory access;
    // Outlives the view that binds to it.
    std::unique_ptr<DayColumnScene> scene;
    test::KeyboardScene view{QSize(400, 600), {clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock))}};
};

TEST_F(DayColumnViewTest, KeysMoveBetweenLessonsAndFreePeriodsAndActivateThem)
{
    // Focus starts outside the grid, so the Tab also proves that the grid is entered at its entry
    // cell.
    view.find(QStringLiteral("before"))->forceActiveFocus();
    view.press(Qt::Key_Tab);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/2:0"));
    struct Step
    {
        Qt::Key key;
        const char* expected;
    };
    const Step steps[] = {
        {Qt::Key_Right, "1/2:1"}, {Qt::Key_Home, "1/2:0"},
        {Qt::Key_End, "1/2:1"},   {Qt::Key_Down, "1/2:1"},  // no lane 1 below: the focus stays
        {Qt::Key_Left, "1/2:0"},  {Qt::Key_Down, "2/2:0"},
        {Qt::Key_Down, "3/2:0"},  {Qt::Key_Down, "5/2:0"},  // over period 4, which the double lesson occupies
        {Qt::Key_Up, "3/2:0"},
    };
    // Each step starts where the last one ended, so one wrong move makes the later steps fail too.
    // The walk ends on the double lesson, where the activations below begin.
    for (const Step& step : steps) {
        view.press(step.key);
        EXPECT_EQ(focusedCell(), QString::fromLatin1(step.expected)) << step.expected;
    }
    // A key opens a double lesson for its first period.
    view.press(Qt::Key_Return);
    // Down from the double lesson leads to period 5, which Space opens. Two steps up pass 9c again
    // and reach period 2 for Enter, so three different keys activate three different cells.
    view.press(Qt::Key_Down);
    view.press(Qt::Key_Space);
    view.press(Qt::Key_Up);
    view.press(Qt::Key_Up);
    view.press(Qt::Key_Enter);
    EXPECT_EQ(actions(), (QStringList{"lesson 9c 3 2", "free 2 5", "free 2 2"}));
}

TEST_F(DayColumnViewTest, AClickIsTakenByTheTileAloneAndPicksThePeriodUnderIt)
{
    QQuickItem* double9c = view.find(QStringLiteral("tile 9c"));
    ASSERT_NE(double9c, nullptr);
    ASSERT_DOUBLE_EQ(double9c->height(), 180);  // 09:45–11:15
    // 150 pixels are 75 minutes, so the click lands at 11:00 in period 4. The later click at 20
    // pixels is 09:55, in period 3. A single recorded action shows that the period cell underneath
    // did not react as well.
    clickAt(double9c, 150);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("lesson 9c 4 2")});
    clearActions();
    clickAt(double9c, 20);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("lesson 9c 3 2")});
    EXPECT_EQ(focusedCell(), QStringLiteral("3/2:0"));

    clearActions();
    clickAt(view.find(QStringLiteral("tile 8a")), 10);
    clickAt(view.find(QStringLiteral("freeSlot 2 2")), 10);
    EXPECT_EQ(actions(), (QStringList{"lesson 8a 1 2", "free 2 2"}));
    // The focus follows the last click, from the lesson tile to the free period.
    EXPECT_EQ(focusedCell(), QStringLiteral("2/2:0"));
}

TEST_F(DayColumnViewTest, FreePeriodsAreAnnouncedByDayAndPeriod)
{
    QQuickItem* free = view.find(QStringLiteral("freeSlot 2 5"));
    ASSERT_NE(free, nullptr);
    // Asks the accessibility interface, as a screen reader would. The name has to carry day,
    // period and what activating does, since position in the grid cannot be heard.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(free);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Frei: Dienstag, 5. Stunde, Klasse zuweisen"));
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    // Both items exist for an occupied period and trade visibility; the free one must be hidden so
    // that it is not offered where a lesson stands.
    EXPECT_FALSE(view.find(QStringLiteral("freeSlot 2 3"))->isVisible());
    EXPECT_TRUE(view.find(QStringLiteral("occupiedSlot 2 3"))->isVisible());
}

TEST_F(DayColumnViewTest, TheNowLineFollowsTheClockAlone)
{
    QQuickItem* line = view.find(QStringLiteral("nowLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());  // 07:59, the grid starts at 08:00

    clock->setLocal(QDateTime(tuesday.toDate(), QTime(8, 0)));
    // Moving the manual clock does not announce anything by itself. The provider's value is
    // dropped and read again so that the new time reaches the line before the frame.
    view.container().invalidate(currentTimeProvider);
    (void)view.container().read(currentTimeProvider);
    view.frame();
    EXPECT_TRUE(line->isVisible());
    // The dot's centre on the top edge of the first slot.
    QQuickItem* dot = view.find(QStringLiteral("nowDot"));
    // At 08:00 the offset is zero, so the centre of the dot, not the top of the line item, has to
    // sit at 0.
    EXPECT_DOUBLE_EQ(line->y() + dot->y() + dot->height() / 2, 0);

    clock->setLocal(QDateTime(tuesday.toDate(), QTime(9, 0)));
    view.container().invalidate(currentTimeProvider);
    (void)view.container().read(currentTimeProvider);
    view.frame();
    // 09:00 is 60 minutes after the start, hence 120 pixels. The drawn time lies 4 pixels below
    // the item's top, so the item itself stands at 116.
    EXPECT_DOUBLE_EQ(line->y() + 4, 120);
}

TEST_F(DayColumnViewTest, AnImportedSubjectShowsItsCharactersAndLoadsNothing)
{
    QQuickItem* tile = view.find(QStringLiteral("tile 8a"));
    ASSERT_NE(tile, nullptr);
    // The search stays within this tile, because other tiles can hold a subtitle of the same name.
    QQuickItem* subtitle = test::findItem(tile, QStringLiteral("cardSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->property("text").toString(), trap);
    EXPECT_EQ(subtitle->property("textFormat").toInt(), int(Qt::PlainText));
    // Images load asynchronously. The pause gives a request time to start, since a count taken at
    // once could be zero merely because it was too early.
    QTest::qWait(50);
    view.frame();
    EXPECT_EQ(requests.load(), 0);
}

}  // namespace
}  // namespace sorvantik
