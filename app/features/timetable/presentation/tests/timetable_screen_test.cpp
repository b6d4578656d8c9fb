/*
 * Drives the QML timetable screen through real clicks and key presses and checks what it then
 * shows. A fixture first sets the clock in `now` and the provider overrides in `weeks`, then runs
 * the base SetUp, which the session comes from; a test may then store lessons, and showScreen
 * loads the QML and attaches the container. After that, items are looked up by name, and the days,
 * periods and dates a grid draws are read from the WeekSurface of its view model rather than from
 * pixels. State often settles later than the input that causes it, so many checks poll instead of
 * reading once.
 */
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/features/timetable/presentation/tests/timetable_screen_fixture.h"
#include "app/features/timetable/tests/timetable_week_fixtures.h"
#include "app/features/timetable/timetable_week_provider.h"
#include "packages/core/app_error.h"
#include "packages/webuntis/lesson_role.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QQmlProperty>

#include <gtest/gtest.h>

// Declared at global scope because the function lives outside the project's namespace. The SetUp
// methods take its address and never call it.
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// The directory is a macro that has to expand to a string literal, since the file name is joined
// to it by literal concatenation.
const char* const kDemoWeek = SORVANTIK_WEBUNTIS_CLIENT_TEST_DATA "/demo_week.mapped.json";

// JSON null becomes an empty optional, while a value that is neither null nor a string makes get
// throw. An empty string stays a present, empty text and is not turned into "no value".
std::optional<QString> text(const Json& value)
{
    return value.is_null() ? std::nullopt : std::optional<QString>(QString::fromStdString(value.get<std::string>()));
}

// Same null rule as text, for 64-bit ids: null means no id, which stays distinct from an id of 0.
std::optional<qint64> number(const Json& value)
{
    return value.is_null() ? std::nullopt : std::optional<qint64>(value.get<qint64>());
}

// The demo school's week as the gateway maps it (15 to 19 September 2025).
QList<UntisLessonEntity> demoWeekLessons()
{
    // The function returns a value, so a fatal ASSERT cannot be used here. If the file does not
    // open, the expectation reports its path, readAll yields no bytes and Json::parse throws on
    // the empty input, so the test still ends as failed.
    QFile file(QString::fromLatin1(kDemoWeek));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << kDemoWeek;
    const Json week = Json::parse(file.readAll().toStdString());
    QList<UntisLessonEntity> lessons;
    // The rows are const, and operator[] on a const JSON object does not insert a missing key but
    // requires it to exist. Each key read below must therefore be present in the file, with null
    // written out where there is no value.
    for (const Json& row : week["lessons"]) {
        UntisLessonEntity lesson;
        // id, date, role and updatedAt are dereferenced straight away, so they must not be null in
        // the file. The other texts and numbers stay optional in the entity.
        lesson.id = *text(row["id"]);
        lesson.date = CalendarDay::parse(*text(row["date"]));
        // A row with a null timeSpan keeps the entity's default instead of parsing an empty text.
        if (const std::optional<QString> span = text(row["timeSpan"])) {
            lesson.timeSpan = ClockSpan::fromWire(*span);
        }
        lesson.isCancelled = row["isCancelled"].get<bool>();
        lesson.isChanged = row["isChanged"].get<bool>();
        lesson.isExam = row["isExam"].get<bool>();
        lesson.isAdditional = row["isAdditional"].get<bool>();
        lesson.isEvent = row["isEvent"].get<bool>();
        lesson.lsType = text(row["lsType"]);
        lesson.role = lessonRoleFromName(*text(row["role"]));
        lesson.isSubstitution = row["isSubstitution"].get<bool>();
        lesson.infoText = text(row["infoText"]);
        lesson.substText = text(row["substText"]);
        lesson.untisClassId = number(row["untisClassId"]);
        lesson.untisSubjectId = number(row["untisSubjectId"]);
        lesson.className = text(row["className"]);
        lesson.subjectName = text(row["subjectName"]);
        lesson.roomName = text(row["roomName"]);
        lesson.externalId = number(row["externalId"]);
        lesson.updatedAt = Instant::parseIso(*text(row["updatedAt"]));
        lessons.append(lesson);
    }
    return lessons;
}

// The whole screen in an offscreen window over the real session: the demo school's time grid with
// two later periods, 7a with a weekly double
// lesson on Monday (periods 3–4) and a single lesson on Thursday (period 2), the holiday on Wednesday 17 September, and
// the demo school's imported week. Today is Tuesday 16 September 2025, 10:00.
class TimetableScreenViewTest : public test::TimetableScreenTest
{
protected:
    // The Monday of the week that holds the fixed Tuesday. Being static and free of session state,
    // it can be used in a SetUp before the session exists.
    static CalendarDay monday() { return d("2025-09-15"); }

    void SetUp() override
    {
        (void)&qml_register_types_Sorvantik_Providers;
        // The clock is set before the base SetUp runs, so that the session already starts on this
        // Tuesday.
        now = QDateTime(QDate(2025, 9, 16), QTime(10, 0));
        TimetableScreenTest::SetUp();
    }

    std::vector<Override> extraOverrides() override
    {
        // The base fixture's overrides come first, then the holiday and then the single weeks. A
        // subclass only needs to fill `weeks` and does not have to override this method again.
        std::vector<Override> overrides = TimetableScreenTest::extraOverrides();
        const SchoolYearConfigSet configs = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
        Holidays holidays{configs.of(QStringLiteral("25/26")), {}};
        // The span starts and ends on the same date, which makes it a holiday of one day, 17
        // September. In the five days of the drawn week that is index 2.
        holidays.holidays.append(HolidayEntity{QStringLiteral("h1"), QStringLiteral("Ferientag"),
                                               DaySpan(d("2025-09-17"), d("2025-09-17")), QStringLiteral("25/26")});
        overrides.push_back(
            holidaysOfYearProvider(QStringLiteral("25/26")).overrideWithValue(AsyncValue<Holidays>::data(holidays)));
        // The overrides are moved out, so `weeks` holds only moved-from values afterwards. The
        // method is good for one session per fixture object.
        for (Override& week : weeks) {
            overrides.push_back(std::move(week));
        }
        return overrides;
    }

    // The lessons of the fixture, stored.
    void storeLessons()
    {
        // Each write here is waited for, so a screen opened after storeLessons finds the time grid
        // and the lessons already in place.
        test::waitFor(container->read(timegridRepositoryProvider)->saveTimegrid(test::lateSchoolDayGrid()));
        // The arguments are weekday, first period and number of periods: 1, 3, 2 is Monday,
        // periods 3 and 4. The series starts on 1 September, also a Monday, and its weekly
        // recurrence brings it to 15 September, two weeks later.
        addLesson(1, 3, 2, d("2025-09-01"), weekly());
        // Weekday 4, period 2, one period long. It starts on the very Thursday of the shown week,
        // so it appears there without relying on a repetition.
        addLesson(4, 2, 1, d("2025-09-18"), ScheduleRecurrence{0, RecurrenceEnd::schoolYearEnd, std::nullopt});
        // The import is written through a repository made here over the fixture's own database and
        // encryption, so the screen's session reads the same rows.
        const auto imported = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
        test::waitFor(imported->syncLessonsTransact(demoWeekLessons(), {}));
    }

    // The screen inside a content panel of that width, in a window of that size.
    void showScreen(qreal contentWidth = 900, QSize window = QSize(960, 800))
    {
        qml = std::make_unique<test::QmlView>(window);
        // The panel width is spliced into the QML text, so the first layout already has the
        // requested width and does not begin in the other view. The root is a ProviderScope, which
        // the cast below relies on.
        ASSERT_TRUE(qml->load(QByteArray(R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.Utils
import Sorvantik.Timetable
ProviderScope {
    ContentWidth {
        objectName: "panel"
        width: )") + QByteArray::number(contentWidth)
                              + R"(
        height: parent.height
        TimetableScreen {
            anchors.fill: parent
        }
    }
}
)"));
        // The scope is loaded without a container and gets the fixture's one here. The container
        // stays owned by the fixture, because only a raw pointer is passed.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(container.get());
        qml->view().requestActivate();
        // Keyboard focus needs an active window, so the tests that press keys depend on this wait.
        // An ASSERT in a helper leaves only the helper: the calling test records the failure but
        // runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    }

    QQuickItem* weekView() { return find("timetableWeekView"); }
    QVariant weekValue(const char* property)
    {
        return QQmlProperty::read(weekView(), QStringLiteral("weekModel")).value<QObject*>()->property(property);
    }
    bool showsItem(const char* name) { return shown(name) != nullptr; }
    // Missing and invisible both count as hidden, since a view may be unloaded or merely switched
    // off. The item is looked up again on each poll, so no pointer is kept to an item that QML
    // destroys in the meantime.
    bool hidden(const char* name)
    {
        return test::waitUntil([&] {
            QQuickItem* item = find(name);
            return item == nullptr || !item->isVisible();
        });
    }
    QString range() { return find("weekRange")->property("text").toString(); }
    // What a grid view draws: the surface of the week it takes.
    static WeekSurface drawnBy(QQuickItem* view)
    {
        // Without a view model, or with one that has no surface yet, the result is a default
        // WeekSurface. A comparison in a test then fails with a readable message instead of
        // dereferencing null.
        auto* week = view->property("week").value<TimetableWeekViewModel*>();
        return week != nullptr && week->surface() ? *week->surface() : WeekSurface{};
    }

    // Overrides of single weeks, set before SetUp builds the session.
    std::vector<Override> weeks;
};

// Replaces two weeks with scripted results, so failure, retry and endless loading can be tested
// without storage. The other weeks still come from the real provider.
class TimetableScreenStatesTest : public TimetableScreenViewTest
{
protected:
    void SetUp() override
    {
        // This week fails once and then loads; the next one never loads.
        weeks.push_back(timetableWeekProvider(monday()).overrideWith([this](Ref&) {
            // The counter goes up on each evaluation of the provider, which lets a test tell one
            // retry from several. The first evaluation fails and the later ones succeed.
            ++builds;
            if (builds == 1) {
                return AsyncValue<TimetableWeek>::error(
                    std::make_exception_ptr(StateError(QStringLiteral("Woche nicht lesbar"))));
            }
            const SchoolYearConfigSet configs = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
            // The second result is a valid but empty week: no classes, no lessons and no holidays,
            // only the school year's configuration. What the grid shows after the retry is
            // therefore all free periods.
            return AsyncValue<TimetableWeek>::data(
                assembleTimetableWeek(TimetableWeekInputs{monday(),
                                                          QStringLiteral("25/26"),
                                                          {},
                                                          {},
                                                          {},
                                                          {},
                                                          Holidays{configs.of(QStringLiteral("25/26")), {}},
                                                          configs,
                                                          false}));
        }));
        weeks.push_back(
            timetableWeekProvider(monday().addDays(7)).overrideWithValue(AsyncValue<TimetableWeek>::loading()));
        // Must come last: the base SetUp builds the session, and extraOverrides empties `weeks`
        // into it. An override added afterwards would have no effect.
        TimetableScreenViewTest::SetUp();
    }

    // Evaluations of the provider for the week of 15 September; the week after it has a fixed
    // value and is not counted.
    int builds = 0;
};

TEST_F(TimetableScreenStatesTest, AFailedWeekRetriesAndAWeekStillLoadingKeepsTheLastWithItsBar)
{
    showScreen();
    EXPECT_EQ(find("timetableTitle")->property("text"), QStringLiteral("Mein Stundenplan"));
    EXPECT_EQ(range(), QStringLiteral("15.9. - 19.9."));
    ASSERT_TRUE(showsItem("timetableError"));
    // A failed week shows the error alone, without the progress bar.
    EXPECT_FALSE(find("timetableProgress")->isVisible());
    QQuickItem* retry = shown("retryButton");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->property("text"), QStringLiteral("Erneut versuchen"));
    test::click(retry);
    ASSERT_TRUE(showsItem("desktopGridView"));
    // One failed evaluation plus one for the click on retry. A higher count would mean that
    // something else rebuilt the week as well.
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(hidden("timetableError"));
    EXPECT_FALSE(find("timetableProgress")->isVisible());

    // The next week loads: the range follows at once, the grid keeps the last week's dates.
    test::click(find("nextWeek"));
    EXPECT_EQ(range(), QStringLiteral("22.9. - 26.9."));
    ASSERT_TRUE(showsItem("timetableProgress"));
    // The range already reads 22.9. while the grid still draws the surface of 15 September. The
    // two come apart on purpose here, as the requested week never finishes loading.
    EXPECT_EQ(drawnBy(find("desktopGridView")).shownMonday.toIso(), QStringLiteral("2025-09-15"));

    // On a narrow panel the agenda already shows the requested week's dates over empty days
    // that take no taps.
    find("panel")->setWidth(599);
    // At 599 the panel is one below the width at which the grid takes over, so the agenda appears
    // while the same week is still loading.
    QQuickItem* agenda = shown("mobileAgendaView");
    ASSERT_NE(agenda, nullptr);
    EXPECT_EQ(drawnBy(agenda).shownMonday.toIso(), QStringLiteral("2025-09-22"));
    EXPECT_EQ(agenda->property("interactive"), false);
    EXPECT_EQ(drawnBy(agenda).days, TimetableWeekViewModel::emptyDays());
    EXPECT_TRUE(find("timetableProgress")->isVisible());
    // A tap on a free period of the empty Tuesday answers with nothing: no dialog, no toast.
    QQuickItem* free = shown("freeSlot 2 1");
    ASSERT_NE(free, nullptr);
    test::click(free);
    // The condition is never true, so this just lets events run for 300 ms. A dialog or toast that
    // opened with a delay would be there by the time of the checks below.
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(find("dialogBody"), nullptr);
    EXPECT_EQ(toast(), QString());
}

TEST_F(TimetableScreenStatesTest, AWeekNotYetComputedShowsTheLoadingIndicator)
{
    // The week is changed before the screen exists, so there is no earlier week that could be kept
    // on display. That is why the loading indicator is expected here and not the bar over old
    // content.
    nav()->nextWeek();
    showScreen();
    EXPECT_EQ(range(), QStringLiteral("22.9. - 26.9."));
    EXPECT_TRUE(showsItem("timetableLoading"));
    EXPECT_FALSE(find("timetableProgress")->isVisible());
}

TEST_F(TimetableScreenViewTest, AContentWidthOf599GivesTheAgendaAnd600TheGrid)
{
    storeLessons();
    showScreen(599);
    ASSERT_TRUE(showsItem("mobileAgendaView"));
    EXPECT_TRUE(hidden("desktopGridView"));
    // The width changes on the live panel, so this covers the switch at the boundary itself: 599
    // is still the agenda, 600 already the grid.
    find("panel")->setWidth(600);
    ASSERT_TRUE(showsItem("desktopGridView"));
    EXPECT_TRUE(hidden("mobileAgendaView"));
    // The week's own days: the holiday, the double lesson and the imported week.
    const QList<TimetableDayData> days = drawnBy(find("desktopGridView")).days;
    // Stops the test before the fixed indices below if the week does not have its five days,
    // Monday at 0 to Friday at 4.
    ASSERT_EQ(days.size(), 5);
    EXPECT_EQ(days[2].block, DayBlock::holiday);
    // The double lesson is expected as one entry that starts in period 3 and spans two periods,
    // not as one entry for each period.
    EXPECT_TRUE(std::any_of(days[0].lessons.begin(), days[0].lessons.end(), [](const TimetableLesson& lesson) {
        return lesson.className == QStringLiteral("7a") && lesson.period == 3 && lesson.periodCount == 2;
    }));
    EXPECT_TRUE(std::any_of(days[0].lessons.begin(), days[0].lessons.end(),
                            [](const TimetableLesson& lesson) { return lesson.source == LessonSource::untis; }));
    // The class's lesson is drawn with its stripe, an imported lesson without a class muted.
    const auto stripeOf = [&](const char* tile) {
        // Searches the direct children of the tile for the first one that has a showStripe
        // property. A missing tile or card is recorded as a failure, because the returned false
        // alone would satisfy the 7b check.
        QQuickItem* found = shown(tile);
        EXPECT_NE(found, nullptr) << tile;
        for (QQuickItem* child : found != nullptr ? found->childItems() : QList<QQuickItem*>{}) {
            if (child->property("showStripe").isValid()) {
                return child->property("showStripe").toBool();
            }
        }
        ADD_FAILURE() << "no card in " << tile;
        return false;
    };
    EXPECT_TRUE(stripeOf("tile 7a"));
    EXPECT_FALSE(stripeOf("tile 7b"));
}

TEST_F(TimetableScreenViewTest, TheChevronsAndF5PageAndSynchroniseTheWeek)
{
    showScreen();
    ASSERT_TRUE(showsItem("desktopGridView"));
    test::click(find("nextWeek"));
    EXPECT_EQ(range(), QStringLiteral("22.9. - 26.9."));
    test::click(find("previousWeek"));
    test::click(find("previousWeek"));
    EXPECT_EQ(range(), QStringLiteral("8.9. - 12.9."));
    // Three week changes were made without moving the clock: 15 to 22 September, back to 15, then
    // to 8. After the 400 ms pause only the week where the paging ended is synchronised, hence a
    // single call.
    timers.step(400ms);
    ASSERT_TRUE(test::waitUntil([&] { return untis->calls.size() == 1; }));
    // The first member is false for a synchronisation started by paging and true for the one
    // forced by F5. The second is the Monday of the week.
    EXPECT_EQ(untis->calls.first(), (test::NotingUntis::Call{false, d("2025-09-08")}));

    // F5 wherever the focus is on the screen: the forced synchronisation of the shown week.
    find("nextWeek")->forceActiveFocus();
    key(Qt::Key_F5);
    // The clock is not stepped after F5, so the forced call must not depend on the 400 ms pause.
    ASSERT_TRUE(test::waitUntil([&] { return untis->calls.size() == 2; }));
    EXPECT_EQ(untis->calls.last(), (test::NotingUntis::Call{true, d("2025-09-08")}));
}

// Where the keyboard focus is: the grid cell's (column, row) keys.
struct FocusedCell
{
    // The column key begins with the weekday, as in "2:0" for Tuesday, and the row key is the
    // period. An empty column with row 0 means that no cell has the focus.
    QString col;
    int row = 0;
    friend bool operator==(const FocusedCell&, const FocusedCell&) = default;
};

class TimetableScreenKeysTest : public TimetableScreenViewTest
{
protected:
    // The focused item may lie inside a cell, so the search climbs through its parents to the
    // first item with a colKey. It ends at null when the focus is outside the grid.
    FocusedCell focusedCell()
    {
        QQuickItem* cell = focused();
        while (cell != nullptr && !cell->property("colKey").isValid()) {
            cell = cell->parentItem();
        }
        return cell == nullptr ? FocusedCell{}
                               : FocusedCell{cell->property("colKey").toString(), cell->property("rowKey").toInt()};
    }
    bool focusOn(const FocusedCell& wanted)
    {
        // Each poll ends a frame before it looks, so that focus changes which wait for a frame can
        // take place. The poll gives up after 2000 ms and returns false.
        return test::waitUntil(
            [&] {
                frames->endFrame();
                return focusedCell() == wanted;
            },
            2000);
    }
};

TEST_F(TimetableScreenKeysTest, TabEntersAtTodayArrowsSkipTheHolidayAndEnterOpensTheDialogOrTheMenu)
{
    storeLessons();
    showScreen();
    ASSERT_TRUE(showsItem("desktopGridView"));
    // Free slots are named by weekday and period, so this is Tuesday's first period. The cell must
    // exist before Tab is pressed.
    ASSERT_TRUE(test::waitUntil([&] { return find("freeSlot 2 1") != nullptr; }));
    qml->root()->forceActiveFocus();
    // Tuesday is today: its first period is free.
    ASSERT_TRUE(tabTo("freeSlot 2 1"));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Two steps down from period 1 lead to period 3 in the same column.
    ASSERT_TRUE(focusOn({QStringLiteral("2:0"), 3}));
    key(Qt::Key_Return);
    ASSERT_TRUE(titleShown(QStringLiteral("3. Stunde zuweisen")));
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    // Closing the dialog must hand the focus back to the cell it was opened from; the arrow key
    // that follows starts there.
    ASSERT_TRUE(focusOn({QStringLiteral("2:0"), 3}));

    // The holiday on Wednesday takes no focus: the next cell to the right lies beyond it.
    key(Qt::Key_Right);
    // A lost focus would also end this wait, since its column is empty. The row check below
    // catches that case, because the row would then be 0 instead of 3.
    ASSERT_TRUE(test::waitUntil([&] {
        frames->endFrame();
        return focusedCell().col != QStringLiteral("2:0");
    }));
    EXPECT_FALSE(focusedCell().col.startsWith(QStringLiteral("3:"))) << focusedCell().col.toStdString();
    EXPECT_EQ(focusedCell().row, 3);

    // The row's start is Monday's double lesson of 7a.
    key(Qt::Key_Home);
    ASSERT_TRUE(focusOn({QStringLiteral("1:0"), 3}));
    key(Qt::Key_Return);
    // On a taken cell Enter opens the menu of the lesson, titled with its class and its first
    // period, although the lesson also covers period 4.
    ASSERT_TRUE(titleShown(QStringLiteral("7a\n(3. Stunde)")));
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
}

class TimetableScreenSaturdayTest : public TimetableScreenKeysTest
{
protected:
    void SetUp() override
    {
        (void)&qml_register_types_Sorvantik_Providers;
        now = QDateTime(QDate(2025, 9, 20), QTime(10, 0));
        // Calls the grandparent's SetUp directly. The one in TimetableScreenViewTest would set the
        // clock back to Tuesday; the inherited extraOverrides still applies.
        TimetableScreenTest::SetUp();
    }
};

TEST_F(TimetableScreenSaturdayTest, OnASaturdayTabEntersAtTheNextMondaysFirstPeriod)
{
    storeLessons();
    showScreen();
    // On Saturday 20 September the screen opens on the following week, whose days do not include
    // today. Tab therefore enters at Monday, whose first period is free because 7a only starts in
    // period 3.
    EXPECT_EQ(range(), QStringLiteral("22.9. - 26.9."));
    ASSERT_TRUE(showsItem("desktopGridView"));
    ASSERT_TRUE(test::waitUntil([&] { return find("freeSlot 1 1") != nullptr; }));
    qml->root()->forceActiveFocus();
    ASSERT_TRUE(tabTo("freeSlot 1 1"));
}

TEST_F(TimetableScreenViewTest, TheLateRowShowsTheLaterPeriodsAndHidesThemAgain)
{
    storeLessons();
    showScreen();
    QQuickItem* grid = shown("desktopGridView");
    ASSERT_NE(grid, nullptr);
    QQuickItem* label = shown("lateHoursLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text"), QStringLiteral("Spätere Stunden anzeigen"));
    // The stored time grid has ten periods, of which eight are visible while the late row is
    // closed.
    EXPECT_EQ(drawnBy(grid).visiblePeriods, 8);
    // Measured before the row is opened, to show that the day column really grows and not only the
    // number in the model.
    const qreal before = find("dayBody 1")->height();

    // The row sits below the grid, which may reach beyond the window: the keyboard presses it.
    find("lateHoursToggle")->forceActiveFocus();
    key(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return drawnBy(grid).visiblePeriods == 10; }));
    EXPECT_EQ(find("lateHoursLabel")->property("text"), QStringLiteral("Weniger anzeigen"));
    // The height gets a wait of its own, as the layout may follow the model's new period count
    // with a delay.
    ASSERT_TRUE(test::waitUntil([&] { return find("dayBody 1")->height() > before; }));
    EXPECT_NE(find("freeSlot 1 10"), nullptr);

    // Focus is requested again before the second press, so the test does not depend on where
    // opening the row left it.
    find("lateHoursToggle")->forceActiveFocus();
    key(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return drawnBy(grid).visiblePeriods == 8; }));
    EXPECT_EQ(find("lateHoursLabel")->property("text"), QStringLiteral("Spätere Stunden anzeigen"));
}

}  // namespace
}  // namespace sorvantik
