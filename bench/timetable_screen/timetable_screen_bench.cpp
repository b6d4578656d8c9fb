// The timetable's week view offscreen with a week of 60 lessons (12 a day: doubles, two classes
// at the same time, a break supervision), as the screen shows it once the next week's value has
// arrived: from the new display state to the frame drawn ("ours"), beside a floor that draws the
// same 60 tiles and 50 periods as plain rectangles with their titles, made anew for each week
// ("raw"). And a minute tick over an unchanged week, from the clock's new minute to the frame
// ("ours": the time line, the banners and every tile's day check), beside a floor that moves one
// line ("raw"); counter "tiles_recreated" is the tiles made anew per tick. Run it in Release:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/timetable_screen/bench_timetable_screen
#include "app/core/providers/provider_scope.h"
#include "app/core/school_year/active_year.h"
#include "app/core/theme/app_fonts.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "app/features/timetable/presentation/timetable_week_view.h"
#include "bench/support/next_frame.h"
#include "bench/support/side_by_side.h"
#include "../timetable/ten_periods.h"
#include "../timetable/week_of_sixty.h"
#include "packages/injection/container.h"
#include "tests/support/manual_clock.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSet>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

void qml_register_types_Sorvantik_Theme();
void qml_register_types_SorvantikStyle();
void qml_register_types_Sorvantik_Timetable();
void qml_register_types_Sorvantik_Keyboard();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkThemeTypes = &qml_register_types_Sorvantik_Theme;
[[maybe_unused]] const auto linkStyleTypes = &qml_register_types_SorvantikStyle;
[[maybe_unused]] const auto linkTimetableTypes = &qml_register_types_Sorvantik_Timetable;
[[maybe_unused]] const auto linkKeyboardTypes = &qml_register_types_Sorvantik_Keyboard;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

const CalendarDay firstMonday = CalendarDay::of(2024, 1, 8);

// The week of that Monday with 60 lessons on ten periods.
TimetableWeek sixtyLessonWeek(CalendarDay monday)
{
    const DaySlots slots = DaySlots::cached(bench::tenPeriods());
    const DayPeriods periods = DayPeriods::of(slots, 10);
    return TimetableWeek{monday,
                         bench::weekOfSixty(monday),
                         DayPeriods::week({periods}),
                         QList<DayPeriods>(5, periods),
                         QList<DaySlots>(5, slots),
                         0,
                         0,
                         false};
}

// The view in a window of a desktop's size over a container whose clock the bench moves; the
// app clock reads it every few milliseconds, so a new minute shows at the next reading.
class WeekScene
{
public:
    explicit WeekScene(bool raw)
        : m_container(std::vector<Override>{
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(m_clock)),
            currentTimeProvider.overrideWith(
                [] { return std::make_shared<CurrentTimeNotifier>(std::chrono::milliseconds(2)); }),
            activeYearProvider.overrideWithValue(QStringLiteral("23/24")),
        })
    {
        // Just before a full minute: the app clock's first reading comes at once.
        m_clock->setLocal(QDateTime(QDate(2024, 1, 10), QTime(9, 59, 59, 995)));
        m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view.resize(1200, 900);
        m_view.rootContext()->setContextProperty(QStringLiteral("benchDisplay"), display(m_monday));
        m_view.rootContext()->setContextProperty(QStringLiteral("benchTiles"), tiles(m_monday));
        m_view.rootContext()->setContextProperty(QStringLiteral("benchUnits"),
                                                 QVariant::fromValue(bench::tenPeriods()));
        m_view.rootContext()->setContextProperty(QStringLiteral("benchLineY"), 100);
        auto* component = new QQmlComponent(m_view.engine(), &m_view);
        component->setData(raw ? rawScene() : oursScene(), QUrl(QStringLiteral("qrc:/bench/TimetableWeek.qml")));
        m_root = qobject_cast<QQuickItem*>(component->create(m_view.rootContext()));
        if (m_root == nullptr) {
            qFatal("%s", qPrintable(component->errorString()));
        }
        m_root->setParentItem(m_view.contentItem());
        m_root->setSize(QSizeF(1200, 900));
        if (auto* scope = qobject_cast<ProviderScope*>(m_root)) {
            scope->setContainer(&m_container);
        }
        m_root->setProperty("ready", true);
        m_view.show();
        bench::waitForNextFrame(m_view);
        m_minuteSeen = m_container.listen(currentTimeProvider, [this](const QDateTime*, const QDateTime&) {
            if (m_waitingForMinute) {
                m_waitingForMinute = false;
                m_minute.start();
            }
        });
    }

    // The next week arrives: seconds to its frame.
    double nextWeek(bool raw)
    {
        m_monday = m_monday.addDays(7);
        QElapsedTimer timer;
        timer.start();
        m_view.rootContext()->setContextProperty(raw ? QStringLiteral("benchTiles") : QStringLiteral("benchDisplay"),
                                                 raw ? tiles(m_monday) : display(m_monday));
        bench::waitForNextFrame(m_view);
        return double(timer.nsecsElapsed()) / 1e9;
    }

    // A new minute: seconds from the app clock's change to the frame; `recreated` counts the
    // tiles made anew meanwhile.
    double minuteTick(bool raw, double& recreated)
    {
        const QSet<QQuickItem*> before = tileItems();
        m_clock->set(Instant::fromDateTime(m_clock->now().toDateTime().addSecs(60)));
        m_waitingForMinute = true;
        QEventLoop wait;
        while (m_waitingForMinute) {
            wait.processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (raw) {
            m_view.rootContext()->setContextProperty(QStringLiteral("benchLineY"), ++m_lineY);
        }
        bench::waitForNextFrame(m_view);
        const double seconds = double(m_minute.nsecsElapsed()) / 1e9;
        recreated += double((tileItems() - before).size());
        return seconds;
    }

private:
    static QVariant display(CalendarDay monday)
    {
        return QVariant::fromValue(TimetableWeekDisplay(WeekReady{sixtyLessonWeek(monday)}));
    }

    // The raw floor's boxes: the periods and the tiles where the grid draws them, each a map.
    static QVariant tiles(CalendarDay monday)
    {
        const TimetableWeek week = sixtyLessonWeek(monday);
        QVariantList boxes;
        const double dayWidth = (1200 - 64) / 5.0;
        const int first = 7 * 60 + 30;
        for (const TimetableDayData& day : week.days) {
            const double left = 64 + (day.weekday - 1) * dayWidth;
            for (int period = 1; period <= 10; ++period) {
                const std::optional<LessonSlot> slot = week.slotsFor(day.weekday).slotFor(period);
                boxes.append(QVariantMap{{QStringLiteral("x"), left},
                                         {QStringLiteral("y"), 65 + (slot->start.minutes() - first) * 1.8},
                                         {QStringLiteral("w"), dayWidth},
                                         {QStringLiteral("h"), (slot->end.minutes() - slot->start.minutes()) * 1.8},
                                         {QStringLiteral("title"), QString()}});
            }
            for (const TimetableLesson& each : day.lessons) {
                const std::optional<LessonSlot> slot = week.slotsFor(day.weekday).slotFor(each.period);
                boxes.append(
                    QVariantMap{{QStringLiteral("x"), left},
                                {QStringLiteral("y"), 65 + (slot->start.minutes() - first) * 1.8},
                                {QStringLiteral("w"), dayWidth / 2},
                                {QStringLiteral("h"), 45 * 1.8 * each.periodCount},
                                {QStringLiteral("title"), each.className + QStringLiteral(" ") + monday.toIso()}});
            }
        }
        return boxes;
    }

    static QByteArray oursScene()
    {
        return R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.Timetable
ProviderScope {
    id: scope
    property bool ready: false
    Loader {
        anchors.fill: parent
        active: scope.ready
        sourceComponent: TimetableWeekView {
            display: benchDisplay
            classes: []
            units: benchUnits
            expanded: true
            selectedDay: 3
        }
    }
})";
    }

    static QByteArray rawScene()
    {
        return R"(
import QtQuick
Item {
    property bool ready: false
    Repeater {
        model: benchTiles
        Rectangle {
            objectName: "tile"
            required property var modelData
            x: modelData.x
            y: modelData.y
            width: modelData.w
            height: modelData.h
            radius: 12
            color: modelData.title === "" ? "#eeeeee" : "#cfe3ff"
            Text {
                anchors.fill: parent
                anchors.margins: 6
                text: modelData.title
                elide: Text.ElideRight
            }
        }
    }
    Rectangle {
        y: benchLineY
        width: parent.width
        height: 2
        color: "red"
    }
})";
    }

    QSet<QQuickItem*> tileItems()
    {
        QSet<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName().startsWith(QStringLiteral("tile"))) {
                found.insert(at);
            }
            for (QQuickItem* child : at->childItems()) {
                walk(child);
            }
        };
        walk(m_view.contentItem());
        return found;
    }

    std::shared_ptr<test::ManualClock> m_clock = std::make_shared<test::ManualClock>();
    Container m_container;
    QQuickView m_view;
    QQuickItem* m_root = nullptr;
    CalendarDay m_monday = firstMonday;
    Subscription m_minuteSeen;
    bool m_waitingForMinute = false;
    QElapsedTimer m_minute;
    int m_lineY = 100;
};

void nextWeekToFrame(benchmark::State& state, bool raw)
{
    WeekScene scene(raw);
    for (auto _ : state) {
        state.SetIterationTime(scene.nextWeek(raw));
    }
}

void minuteTickToFrame(benchmark::State& state, bool raw)
{
    WeekScene scene(raw);
    double recreated = 0;
    for (auto _ : state) {
        state.SetIterationTime(scene.minuteTick(raw, recreated));
    }
    state.counters["tiles_recreated"] = recreated / double(state.iterations());
}

void BM_NextWeekRaw(benchmark::State& state)
{
    nextWeekToFrame(state, true);
}
BENCHMARK(BM_NextWeekRaw)->Name("NextWeek60/raw")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NextWeekOurs(benchmark::State& state)
{
    nextWeekToFrame(state, false);
}
BENCHMARK(BM_NextWeekOurs)->Name("NextWeek60/ours")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MinuteTickRaw(benchmark::State& state)
{
    minuteTickToFrame(state, true);
}
BENCHMARK(BM_MinuteTickRaw)->Name("MinuteTick60/raw")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MinuteTickOurs(benchmark::State& state)
{
    minuteTickToFrame(state, false);
}
BENCHMARK(BM_MinuteTickOurs)->Name("MinuteTick60/ours")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Must precede the first engine that imports Qt Quick Controls.
    QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
    sorvantik::loadAppFonts();
    return sorvantik::bench::runSideBySide(argc, argv, {{"raw", "ours"}});
}
