/*
 * Drives the pupil's detail page in an offscreen window and checks both the model's state and the
 * items on screen. The fixture prepares the stored pupil, mount() builds window, router and
 * session, and open() or openReady() navigates to the page. recordDay() writes through the real
 * commands, so the data travels from the database through the watched lists into the model and
 * then the rows and cards. A test substitutes sources or the lesson day with streams it feeds
 * itself, which lets it hold the page in a loading or failed state. Since the updates arrive
 * asynchronously, the tests wait for a condition before they compare values.
 */
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/frame_scheduler.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/time/time_providers.h"
#include "app/features/grades/data/daily_entry_repository_impl.h"
#include "app/features/grades/data_providers.h"
#include "app/features/grades/providers.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "app/features/students/presentation/student_detail_screen_model.h"
#include "app/features/students/presentation/student_pages.h"
#include "app/features/students/providers.h"
#include "packages/class_register/grades/overrides/grade_override_commands.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/app_error.h"
#include "packages/core/async/stream.h"
#include "packages/injection/provider_kinds.h"
#include "packages/core/student_event_registry.h"
#include "packages/observability/fire_in_session.h"
#include "packages/timetable/lesson_days/i_lesson_day_queries.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/qml_view.h"
#include "tests/support/settled_click.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

// Qt's build tools generate this function for the QML module, outside any namespace, so it has to
// be declared before the project's namespace opens.
void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

// Taking the address makes the linker keep the module's registration code when it comes from a
// static library. Without such a reference the QML types could be missing at run time. The
// attribute silences the warning about a constant that is not read.
[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

// Both days lie before the fixture's today, 9 October 2024, and in the first half-year of the
// school year.
const CalendarDay kMonday = CalendarDay::of(2024, 10, 7);
const CalendarDay kTuesday = CalendarDay::of(2024, 10, 8);

// The class's most recent lesson day as the test sends it.
class DetailTestLessonDays final : public ILessonDayQueries
{
public:
    // There is no co_await or co_return in the body, so this is an ordinary function and throws at
    // the call itself, not when the task is awaited.
    QCoro::Task<CalendarDay> getMostRecentValidLessonDate(QString, std::optional<CalendarDay>) override
    {
        throw StateError(QStringLiteral("nicht gebraucht"));
    }
    // Nothing arrives until a test adds a day or an error to `days`, so a test decides how long
    // the floating button stays busy.
    Stream<CalendarDay> watchMostRecentValidLessonDate(QString) override { return days.stream(); }
    QCoro::Task<std::function<bool(CalendarDay)>> getSelectableLessonDayPredicate(QString, CalendarDay) override
    {
        co_return [](CalendarDay) { return true; };
    }

    StreamController<CalendarDay> days;
};

// The daily entries of the real repository, failing while `failing` is set.
class DetailTestDailyEntries final : public IDailyEntryRepository
{
public:
    // Takes shared ownership of the repository it wraps.
    explicit DetailTestDailyEntries(std::shared_ptr<IDailyEntryRepository> inner)
        : m_inner(std::move(inner))
    {
    }
    QCoro::Task<void> mutate(QString studentId, CalendarDay date, Change change) override
    {
        // The local copy lives in the coroutine's frame and keeps the repository alive across the
        // co_await, even if this object is destroyed meanwhile. After the suspension no member is
        // touched.
        const std::shared_ptr<IDailyEntryRepository> inner = m_inner;
        // Checked before forwarding, so a refused change leaves the database as it was. Because
        // this is a coroutine, the error reaches the caller when it awaits the task.
        if (failing) {
            throw StateError(QStringLiteral("Schreiben abgelehnt"));
        }
        co_await inner->mutate(studentId, date, change);
    }

    bool failing = false;

private:
    std::shared_ptr<IDailyEntryRepository> m_inner;
};

// The detail page of Anna Adler (class 5a: German exam grades, five symbols for participation) in
// the router's stacks of an offscreen window, over the real database and key; today is 9 October
// 2024.
class StudentDetailScreenTest : public test::StudentStorageTest
{
protected:
    // The base must run first: it supplies the database, the encryption and the class that the
    // pupil and the repository are built on. The toasts are cleared because their controller is
    // shared by the whole process.
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        pupil = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
        entries = std::make_shared<DetailTestDailyEntries>(std::make_shared<DailyEntryRepositoryImpl>(db, encryption));
        clearToasts();
    }

    // Takes things down from the user inwards: the view's scope was given a raw pointer to the
    // session, so the view goes before the session, and the base with its database goes last.
    void TearDown() override
    {
        view.reset();
        session.reset();
        router.reset();
        clearToasts();
        StudentStorageTest::TearDown();
    }

    // The window, the router with the dashboard, the pupil pages and a stand-in for quick grading,
    // and the session over them.
    void mount(QSize size, std::vector<Override> extra = {})
    {
        constexpr RedirectInputs signedIn{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};
        // Dropping the old window, session and router first, in the order of TearDown, lets a test
        // mount again at another size. The database is untouched, so entries recorded before are
        // still there.
        view.reset();
        session.reset();
        router.reset();
        view = std::make_unique<test::QmlView>(size);
        // The scheduler works on the view's window, so the view has to exist first. The router and
        // the session's provider share this one scheduler.
        auto frames = std::make_shared<WindowFrameScheduler>(&view->view());
        // The inputs are a constant copy, so the router sees an onboarded user with an open
        // session throughout the test.
        router = std::make_shared<Router>([signedIn] { return signedIn; }, frames);
        router->registerPage(QStringLiteral("MainNavigationScreen"), pageFile("Dashboard.qml", "dashboardPage"));
        router->registerPage(QStringLiteral("QuickGradingScreen"), pageFile("Grading.qml", "quickGradingStandIn"));
        registerStudentPages(*router);
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
            todayProvider.overrideWithValue(CalendarDay::of(2024, 10, 9)),
            lessonDayQueriesProvider.overrideWithValue(std::shared_ptr<ILessonDayQueries>(lessonDays)),
            dailyEntryRepositoryProvider.overrideWithValue(std::shared_ptr<IDailyEntryRepository>(entries)),
            routerProvider.overrideWithValue(router),
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
        };
        // The test's own overrides join the fixture's before the application's composition is
        // appended. They are moved, so `extra` is used up here.
        for (Override& binding : extra) {
            overrides.push_back(std::move(binding));
        }
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        session = std::make_unique<Container>(std::move(overrides));
        ASSERT_TRUE(view->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Router\n"
                                          "ProviderScope { anchors.fill: parent\n"
                                          "    RouterView { anchors.fill: parent } }\n")));
        // The scope gets its container before the first navigation, so that the pages are created
        // with the test's providers in reach.
        qobject_cast<ProviderScope*>(view->root())->setContainer(session.get());
        router->go(QStringLiteral("/dashboard"));
        // Made between frames, then shown.
        ASSERT_TRUE(test::waitUntil([&] { return shows("dashboardPage"); }));
        // Key presses and active focus need an active window; the Escape and Enter tests depend on
        // this.
        view->view().requestActivate();
    }

    // Opens the pupil's page and waits for its model.
    void open(std::optional<QString> yearLabel = std::nullopt)
    {
        // A given label changes just this copy of the class, which travels with the route; the
        // stored class keeps its real school year.
        SchoolClassEntity schoolClass = sorvantik::test::waitFor(classes->getClass(classA));
        if (yearLabel) {
            schoolClass.schoolYear = *yearLabel;
        }
        // The navigation is not awaited; the appearance of the model tells that the page is up.
        detach(AppNav::studentDetails(*router, schoolClass, studentOf(classA, pupil)), LogArea::ui,
               QStringLiteral("Lernende öffnen"));
        // Waits for the model to exist, not for its data, because a test with held-back sources
        // would otherwise wait for a state that does not come.
        ASSERT_TRUE(test::waitUntil([&] { return model() != nullptr; }));
    }
    // Goes further than open(): the sources have delivered and the router's stacks have come to
    // rest, so positions are stable for clicks and swipes.
    void openReady()
    {
        open();
        ASSERT_TRUE(test::waitUntil([&] { return model()->state() == StudentDetailScreenModel::State::Ready; }));
        ASSERT_TRUE(settled());
    }

    // Writes a page consisting of one named item, which shows() and item() can then find by that
    // name. A second mount overwrites the file, since WriteOnly truncates it. The file is closed
    // on return, so its content is complete before QML loads it.
    QUrl pageFile(const char* name, const char* objectName)
    {
        QFile file(pageFiles.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("import QtQuick\nItem { objectName: \"") + objectName + "\" }\n");
        return QUrl::fromLocalFile(file.fileName());
    }

    // Looks the model up afresh at each call and returns null while the page is not in the window.
    // Tests use that null to tell that the page has not opened yet or has been left.
    StudentDetailScreenModel* model()
    {
        QQuickItem* screen = item("studentDetailScreen");
        return screen ? screen->findChild<StudentDetailScreenModel*>(QStringLiteral("studentDetailScreenModel"))
                      : nullptr;
    }
    QQuickItem* item(const QString& name) { return view->findInWindow(name); }
    QQuickItem* item(const char* name) { return item(QString::fromUtf8(name)); }
    // An item counts as shown only if its parents are visible too, as isVisible() gives the
    // effective visibility.
    bool shows(const char* name)
    {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    bool settled() { return test::routerStacksSettled(*view); }
    void clickSettled(const QString& name) { test::clickSettled(*view, name); }
    // Waits for the dialog's confirm button before clicking, so it can follow directly on the
    // action that opens the dialog.
    void confirm()
    {
        ASSERT_TRUE(test::waitUntil([&] { return shows("dialogConfirm"); }));
        clickSettled(QStringLiteral("dialogConfirm"));
    }
    // Drags the row to the left from near its right edge in quick moves (a flick).
    void swipeLeft(QQuickItem* row)
    {
        // Starts 20 pixels inside the right edge at half height. Twelve moves of 30 pixels carry
        // the pointer 360 pixels to the left, with 16 ms before each, so the drag takes about 192
        // ms and is fast enough for a flick.
        QPoint at = row->mapToScene(QPointF(row->width() - 20, row->height() / 2)).toPoint();
        QTest::mousePress(&view->view(), Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 0; step < 12; ++step) {
            at.rx() -= 30;
            QTest::mouseMove(&view->view(), at, 16);
        }
        QTest::mouseRelease(&view->view(), Qt::LeftButton, Qt::NoModifier, at, 16);
    }

    // Reads from the current session, so mount() has to come first.
    std::shared_ptr<DailyEntryCommands> daily() { return session->read(dailyEntryCommandsProvider); }
    // Gives Monday a participation grade with a note that looks like markup, and Tuesday a
    // homework marker and a lateness of 7.5 minutes. The half minute is there to tell cutting from
    // rounding. In historyTexts() this makes five lines: two dates and three entries.
    void recordDay()
    {
        ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(
            daily()->saveParticipation(kMonday, QStringLiteral("<b>y</b>"), pupil, Decimal(2)))));
        ASSERT_TRUE(isWriteOk(
            sorvantik::test::waitFor(daily()->toggleMarker(kTuesday, StudentEventRegistry::homeworkMissing(), pupil))));
        ASSERT_TRUE(isWriteOk(
            sorvantik::test::waitFor(daily()->setAbsence(pupil, kTuesday, AbsenceRegistry::late(), true, 7.5))));
    }
    // The texts of the history's rows, day by day.
    QStringList historyTexts()
    {
        QStringList lines;
        for (const TimelineDayRow& row : model()->dayRows()) {
            lines.append(row.dateText);
            for (const TimelineRowTexts& entry : row.entries) {
                lines.append(entry.text + (entry.note ? u'|' + *entry.note : QString()));
            }
        }
        return lines;
    }
    // Gives "title=value", with a second value after a bar, such as "Verspätet=1 x|7 min". The
    // order is that of the cards, and tests rely on it when they pick a card by index.
    QStringList cardValues()
    {
        QStringList values;
        for (const StatCard& card : model()->cards()) {
            values.append(card.title + u'=' + card.value + (card.secondValue ? u'|' + *card.secondValue : QString()));
        }
        return values;
    }

    // Loops because dismissing one toast may bring up a waiting one; it ends when none is current.
    static void clearToasts()
    {
        while (ToastController::instance().current()) {
            ToastController::instance().dismiss();
        }
    }
    static std::optional<QString> toast()
    {
        const auto& current = ToastController::instance().current();
        return current ? std::optional<QString>(current->message) : std::nullopt;
    }

    QTemporaryDir pageFiles;
    std::shared_ptr<DetailTestLessonDays> lessonDays = std::make_shared<DetailTestLessonDays>();
    std::shared_ptr<DetailTestDailyEntries> entries;
    // Members are destroyed in reverse order, so declaring router, session and view in this order
    // gives the same sequence as TearDown: view, session, router.
    std::shared_ptr<Router> router;
    std::unique_ptr<Container> session;
    std::unique_ptr<test::QmlView> view;
    QString pupil;
};

// Shows the same stored data in a narrow and a wide window and compares what differs. The text
// comparison of the cards leaves out the first one, the total, and covers the other eight; the
// count further down includes it and expects nine.
TEST_F(StudentDetailScreenTest, ShowsCardsChartAndHistoryAtMobileAndWideWidths)
{
    for (const int width : {500, 1200}) {
        SCOPED_TRACE(width);
        mount(QSize(width, 1400));
        // The second pass finds the same database, so recording again would alter the expected
        // counts; toggling the homework marker twice, for one, would not leave it as it was.
        if (width == 500) {
            recordDay();
        }
        openReady();
        ASSERT_TRUE(test::waitUntil([&] { return model()->dayRows().size() == 2; }));
        // Class 5a grades participation with symbols: the 2 is a "+".
        EXPECT_EQ(historyTexts(), (QStringList{"08.10.2024", "Hausaufgaben vergessen", "Verspätet (8 Min.)",
                                               "07.10.2024", "Mitarbeit: +|Notiz: <b>y</b>"}));
        // The minutes are cut on the card and rounded in the history.
        EXPECT_EQ(cardValues().mid(1),
                  (QStringList{"Ø Schriftlich=-", "Ø Mündlich=2,3", "Ø Mitarbeit=2,3|+", "Fehlt=0", "Entschuldigt=0",
                               "Verspätet=1 x|7 min", "HA fehlend=1 x", "MA fehlend=0 x"}));
        // Monday's participation grade is the only grade recorded. Tuesday's marker and lateness
        // add no point.
        EXPECT_EQ(model()->chartVm().points.size(), 1);
        view->render();
        EXPECT_EQ(item("studentDetailTitle")->property("text").toString(), QStringLiteral("Übersicht: Adler, Anna"));
        EXPECT_TRUE(shows("studentGradeChart"));
        EXPECT_FALSE(shows("studentChartEmpty"));
        // The chips for choosing the half-year are expected on the narrow layout alone.
        EXPECT_EQ(shows("studentDetailSemesterChips"), width == 500);
        // The delete buttons only where there is room; the note as typed, not as markup.
        QQuickItem* note = test::findItem(item("timelineDay-2024-10-07"), QStringLiteral("timelineNote"));
        ASSERT_NE(note, nullptr);
        // Plain text matters here because a QML Text guesses the format by default and would show
        // <b>y</b> as a bold y.
        EXPECT_EQ(note->property("textFormat").toInt(), Qt::PlainText);
        EXPECT_EQ(note->property("text").toString(), QStringLiteral("Notiz: <b>y</b>"));
        QQuickItem* deleteButton = test::findItem(item("timelineDay-2024-10-07"), QStringLiteral("timelineDelete"));
        ASSERT_NE(deleteButton, nullptr);
        EXPECT_EQ(deleteButton->isVisible(), width == 1200);
        QList<QQuickItem*> cards;
        // Walks the visual tree breadth first, because the cards share one object name and all of
        // them are needed. childItems() follows visual parents, so it also reaches items that are
        // not QObject children of the container.
        QList<QQuickItem*> pending{item("studentSummaryCards")};
        while (!pending.isEmpty()) {
            QQuickItem* next = pending.takeFirst();
            if (next->objectName() == u"statCard") {
                cards.append(next);
            }
            pending.append(next->childItems());
        }
        ASSERT_EQ(cards.size(), 9);
        // Four rows of cards on a phone's width, two on a wide window.
        QSet<qreal> rows;
        for (QQuickItem* card : cards) {
            rows.insert(card->y());
        }
        EXPECT_EQ(rows.size(), width == 500 ? 4 : 2);
        // Leaves one picture per width, such as student_detail_500.png, in the temporary directory
        // for looking at; no check depends on it.
        view->view().grabWindow().save(QDir::temp().filePath(QStringLiteral("student_detail_%1.png").arg(width)));
    }
}

// A day grade in each half-year and an override of the first half-year's total: each half-year
// shows its own grades in the cards and the chart, and only the first its override.
TEST_F(StudentDetailScreenTest, TheHalfYearFilterChoosesTheCardsChartPointsAndOverrides)
{
    mount(QSize(1200, 1400));
    // Lies in the second half-year of the same school year as kMonday.
    const CalendarDay spring = CalendarDay::of(2025, 3, 4);
    ASSERT_TRUE(
        isWriteOk(sorvantik::test::waitFor(daily()->saveParticipation(kMonday, std::nullopt, pupil, Decimal(2)))));
    ASSERT_TRUE(
        isWriteOk(sorvantik::test::waitFor(daily()->saveParticipation(spring, std::nullopt, pupil, Decimal(4)))));
    ASSERT_TRUE(isWriteOk(sorvantik::test::waitFor(session->read(gradeOverrideCommandsProvider)
                                                       ->set(QStringLiteral("noten_1_6"), GradeOverrideKind::total,
                                                             std::nullopt, GradeScope::semester1, pupil, Decimal(1)))));
    openReady();
    // One filter setting and what it should show: 0 is the whole year, 1 and 2 are the half-years.
    struct Case
    {
        int filter;
        QList<CalendarDay> chartDays;
        QString total;
        QString participation;
    };
    // The year's total of 2,9 lies halfway between the override's 1,0 and the second half-year's
    // 4,8. Participation ignores the override of the total: the first half-year still shows 2,3
    // for the grade of 2.
    const Case cases[] = {
        // The year weighs the first half-year's override against the second's own grade.
        {0, {kMonday, spring}, QStringLiteral("Ø Gesamt=2,9"), QStringLiteral("Ø Mitarbeit=3,5|o")},
        {1, {kMonday}, QStringLiteral("Ø Gesamt=1,0"), QStringLiteral("Ø Mitarbeit=2,3|+")},
        {2, {spring}, QStringLiteral("Ø Gesamt=4,8"), QStringLiteral("Ø Mitarbeit=4,8|-")},
    };
    for (const Case& c : cases) {
        // Sets the filter through the session's notifier, so the test does not depend on which
        // control the layout offers for it.
        session->notifier(semesterFilterProvider)->setFilter(c.filter);
        // Cards and chart change in one step.
        ASSERT_TRUE(test::waitUntil([&] { return model()->chartVm().dates == c.chartDays; })) << c.filter;
        const QStringList values = cardValues();
        // Index 0 is the total and index 3 participation, after the written and oral averages.
        EXPECT_EQ(values.value(0), c.total) << c.filter;
        EXPECT_EQ(values.value(3), c.participation) << c.filter;
    }
}

TEST_F(StudentDetailScreenTest, APupilWithoutEntriesShowsDashesTheEmptyChartAndTheEmptyHistory)
{
    mount(QSize(1200, 900));
    openReady();
    // The history has a state of its own, so a ready body does not yet mean that the history is
    // decided.
    ASSERT_TRUE(
        test::waitUntil([&] { return model()->historyState() == StudentDetailScreenModel::HistoryState::Empty; }));
    view->render();
    EXPECT_TRUE(shows("studentHistoryEmpty"));
    EXPECT_TRUE(shows("studentChartEmpty"));
    EXPECT_FALSE(shows("studentGradeChart"));
    EXPECT_EQ(cardValues().first(), QStringLiteral("Ø Gesamt=-"));
}

// Each source has its own panel: the body's for the five sources awaited in order, with a retry
// that rebuilds exactly that source; the history's for the history alone.
TEST_F(StudentDetailScreenTest, EachFailingSourceShowsItsPanelAndItsRetryRefreshesIt)
{
    using Source = StudentDetailScreenModel::Source;
    StreamController<QList<AssessmentUIModel>> assessments;
    StreamController<QList<GradeUIModel>> grades;
    StreamController<QList<StudentEventUIModel>> markers;
    StreamController<QList<DailyStudentStatusEntity>> statuses;
    StreamController<QList<GradeOverrideEntity>> overrides;
    // Counts how often the session built each source. A retry shows up as one more build.
    std::map<Source, int> builds;
    // The streams stay silent until the test adds something. A rebuilt provider takes a new stream
    // from the same controller, so the value sent after a retry reaches it.
    std::vector<Override> feeds{
        assessmentsForClassProvider(classA).overrideWith([&](Ref&) {
            ++builds[Source::assessments];
            return assessments.stream();
        }),
        studentGradesProvider(pupil).overrideWith([&](Ref&) {
            ++builds[Source::grades];
            return grades.stream();
        }),
        eventsForStudentProvider(pupil).overrideWith([&](Ref&) {
            ++builds[Source::markers];
            return markers.stream();
        }),
        statusesForStudentProvider(pupil).overrideWith([&](Ref&) {
            ++builds[Source::statuses];
            return statuses.stream();
        }),
        studentOverridesProvider(pupil).overrideWith([&](Ref&) {
            ++builds[Source::overrides];
            return overrides.stream();
        }),
    };
    mount(QSize(1200, 900), std::move(feeds));
    open();
    ASSERT_TRUE(settled());
    const auto fail = [](const char* what) { return std::make_exception_ptr(StateError(QString::fromUtf8(what))); };
    // This is the order in which the model awaits its sources. A failure surfaces when its turn
    // comes, so the sources before it must already have delivered.
    const std::pair<Source, std::function<void()>> order[] = {
        {Source::assessments, [&] { assessments.addError(fail("Leistungen nicht lesbar")); }},
        {Source::grades, [&] { grades.addError(fail("Noten nicht lesbar")); }},
        {Source::markers, [&] { markers.addError(fail("Ereignisse nicht lesbar")); }},
        {Source::statuses, [&] { statuses.addError(fail("Fehlzeiten nicht lesbar")); }},
        {Source::overrides, [&] { overrides.addError(fail("Festlegungen nicht lesbar")); }},
    };
    // Index for index the same sources as in `order`; an empty list is a valid answer.
    const std::function<void()> deliver[] = {
        [&] { assessments.add({}); }, [&] { grades.add({}); },    [&] { markers.add({}); },
        [&] { statuses.add({}); },    [&] { overrides.add({}); },
    };
    // One pass fails a source, retries it and then lets it deliver. For index 0 the assessments
    // fail, the click raises their count by one, and their empty list lets the model move on to
    // the grades, where it is loading again.
    for (int index = 0; index < 5; ++index) {
        const auto& [source, failing] = order[index];
        SCOPED_TRACE(static_cast<int>(source));
        EXPECT_EQ(model()->state(), StudentDetailScreenModel::State::Loading);
        failing();
        ASSERT_TRUE(test::waitUntil([&] { return model()->state() == StudentDetailScreenModel::State::Failed; }));
        EXPECT_EQ(model()->failedSource(), source);
        view->render();
        EXPECT_TRUE(shows("studentDetailError"));
        // A copy taken before the click, so that the counts afterwards can be compared source by
        // source.
        const std::map<Source, int> before = builds;
        clickSettled(QStringLiteral("retryButton"));
        // The init-capture names the reference anew because not every compiler lets a lambda
        // capture a structured binding directly.
        ASSERT_TRUE(test::waitUntil([&, &source = source] { return builds[source] == before.at(source) + 1; }));
        // The sources that did not fail keep their counts: the retry must not rebuild the whole
        // page.
        for (const auto& [other, count] : before) {
            if (other != source) {
                EXPECT_EQ(builds[other], count) << "rebuilt: " << static_cast<int>(other);
            }
        }
        deliver[index]();
    }
    ASSERT_TRUE(test::waitUntil([&] { return model()->state() == StudentDetailScreenModel::State::Ready; }));
    EXPECT_EQ(model()->historyState(), StudentDetailScreenModel::HistoryState::Empty);
}

// A class label that is no school year fails the cards and the history with its text, and
// nothing else: the floating button still opens quick grading.
TEST_F(StudentDetailScreenTest, AClassLabelThatIsNoSchoolYearShowsTheErrorInCardsAndHistory)
{
    mount(QSize(1200, 900));
    open(QStringLiteral("Sommer"));
    // The body becomes ready in spite of the label, since its five sources load without it. The
    // failure belongs to the statistics and the history, which are computed from the label.
    ASSERT_TRUE(test::waitUntil([&] { return model()->state() == StudentDetailScreenModel::State::Ready; }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(
        test::waitUntil([&] { return model()->historyState() == StudentDetailScreenModel::HistoryState::Failed; }));
    view->render();
    EXPECT_TRUE(model()->statsFailed());
    EXPECT_EQ(model()->statsErrorText(), QStringLiteral("Kein Schuljahr-Label (NN/NN)"));
    EXPECT_EQ(model()->historyErrorText(), QStringLiteral("Kein Schuljahr-Label (NN/NN)"));
    EXPECT_TRUE(shows("studentStatsError"));
    EXPECT_TRUE(shows("studentHistoryError"));
    EXPECT_FALSE(shows("studentSummaryCards"));
    // The button stays busy until a lesson day arrives, so the test has to send one before the
    // click can work.
    lessonDays->days.add(kMonday);
    ASSERT_TRUE(test::waitUntil([&] { return !model()->fabBusy(); }));
    clickSettled(QStringLiteral("studentDetailQuickGrade"));
    ASSERT_TRUE(test::waitUntil([&] { return item("quickGradingStandIn") != nullptr; }));
}

TEST_F(StudentDetailScreenTest, TheFloatingButtonWaitsForTheLessonDayAndGradesThisPupilAlone)
{
    // With a second pupil in the class, the check for exactly one pupil in the arguments can tell
    // this pupil apart from the whole class.
    addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
    mount(QSize(500, 900));
    openReady();
    EXPECT_TRUE(model()->fabBusy());
    view->render();
    EXPECT_TRUE(shows("studentDetailQuickGradeBusy"));
    // While the day loads the button does nothing.
    clickSettled(QStringLiteral("studentDetailQuickGrade"));
    // An absence cannot be waited for, so a fixed pause gives an unwanted navigation time to show
    // itself.
    QTest::qWait(50);
    EXPECT_EQ(item("quickGradingStandIn"), nullptr);

    lessonDays->days.add(kMonday);
    ASSERT_TRUE(test::waitUntil([&] { return !model()->fabBusy(); }));
    clickSettled(QStringLiteral("studentDetailQuickGrade"));
    ASSERT_TRUE(test::waitUntil([&] { return item("quickGradingStandIn") != nullptr; }));
    // get_if gives null if the route carries another kind of arguments, which the next line
    // reports instead of an exception.
    const auto* args = std::get_if<QuickGradingArgs>(&*router->leaf()->extra());
    ASSERT_NE(args, nullptr);
    ASSERT_EQ(args->students.size(), 1);
    EXPECT_EQ(args->students.first().student().id, pupil);
    EXPECT_EQ(args->cursor->initialDate, kMonday);
    // Back to the pupil's page, whose model must be in place and at rest for the second part.
    router->pop();
    ASSERT_TRUE(test::waitUntil([&] { return item("quickGradingStandIn") == nullptr; }));
    ASSERT_TRUE(settled());

    // A day that cannot be read: today.
    lessonDays->days.addError(std::make_exception_ptr(StateError(QStringLiteral("Stundenplan nicht lesbar"))));
    ASSERT_TRUE(test::waitUntil([&] { return !model()->fabBusy(); }));
    model()->openQuickGrading();
    ASSERT_TRUE(test::waitUntil([&] { return item("quickGradingStandIn") != nullptr; }));
    // The fallback is the overridden today, which differs from the Monday sent earlier, so a
    // leftover day would be noticed.
    EXPECT_EQ(std::get<QuickGradingArgs>(*router->leaf()->extra()).cursor->initialDate, CalendarDay::of(2024, 10, 9));
}

// The delete button asks first; Enter on it asks as a click does. Only a confirmed deletion
// writes, and the row goes with the watched list.
TEST_F(StudentDetailScreenTest, TheDeleteButtonAndEnterAskThenDeleteTheEntry)
{
    mount(QSize(1200, 1400));
    recordDay();
    openReady();
    ASSERT_TRUE(test::waitUntil([&] { return model()->dayRows().size() == 2; }));
    // Newest day first: this is Tuesday's homework marker. An entry's key is also the object name
    // of its row, which is why item(marker) finds it.
    const QString marker = model()->dayRows().first().entries.at(0).key;
    ASSERT_TRUE(marker.startsWith(QStringLiteral("event_")));

    // Cancelled: nothing changes.
    QQuickItem* button = test::findItem(item(marker), QStringLiteral("timelineDelete"));
    ASSERT_NE(button, nullptr);
    view->render();
    test::click(button);
    ASSERT_TRUE(test::waitUntil([&] { return shows("dialogCancel"); }));
    clickSettled(QStringLiteral("dialogCancel"));
    // Waits for the dialog to be gone, so that the next one is not mistaken for this one.
    ASSERT_TRUE(test::waitUntil([&] { return !shows("dialogBody"); }));
    EXPECT_EQ(historyTexts().size(), 5);

    // Enter on the focused button, then confirmed: the marker goes.
    button->forceActiveFocus(Qt::TabFocusReason);
    test::key(view->view(), Qt::Key_Return);
    confirm();
    // The row goes when the watched list delivers the change, which is after the dialog has
    // closed.
    ASSERT_TRUE(test::waitUntil([&] { return historyTexts().size() == 4; }));
    EXPECT_EQ(historyTexts(),
              (QStringList{"08.10.2024", "Verspätet (8 Min.)", "07.10.2024", "Mitarbeit: +|Notiz: <b>y</b>"}));

    // Each kind through its command: the lateness and the participation grade.
    for (const QString& expectedLeft : {QStringLiteral("07.10.2024"), QString()}) {
        // The first entry is taken anew in each pass. First it is Tuesday's lateness, whose
        // deletion removes that day and leaves 07.10.2024 on top; then it is the participation
        // grade, which leaves the list empty, as the empty string stands for.
        const QString key = model()->dayRows().first().entries.first().key;
        // The task is started but not yet awaited: it is waiting for the dialog, and confirm() on
        // the next line is what answers it.
        auto deleting = model()->confirmAndDelete(key);
        confirm();
        EXPECT_TRUE(sorvantik::test::waitFor(std::move(deleting)));
        ASSERT_TRUE(test::waitUntil([&] {
            return model()->dayRows().isEmpty() ? expectedLeft.isEmpty()
                                                : model()->dayRows().first().dateText == expectedLeft;
        }));
    }
    EXPECT_EQ(model()->historyState(), StudentDetailScreenModel::HistoryState::Empty);
}

// A swiped row asks; it springs back when cancelled or when the deletion fails (with the
// failure's toast), and goes only when the deletion took effect.
TEST_F(StudentDetailScreenTest, ASwipedRowReturnsUnlessTheDeletionTookEffect)
{
    mount(QSize(500, 1400));
    recordDay();
    openReady();
    ASSERT_TRUE(test::waitUntil([&] { return model()->dayRows().size() == 2; }));
    const QString marker = model()->dayRows().first().entries.at(0).key;
    // Counts the returns of a swiped row over the whole test: one for the cancelled swipe, a
    // second for the failed one, and none for the success.
    QSignalSpy returned(model(), &StudentDetailScreenModel::swipeReturned);
    // Finds the row again at each call and reads how far it is pushed aside; 0 is its resting
    // place.
    const auto swipePosition = [&] { return item(marker)->property("offset").toReal(); };

    // Cancelled.
    swipeLeft(item(marker));
    ASSERT_TRUE(test::waitUntil([&] { return shows("dialogCancel"); }));
    clickSettled(QStringLiteral("dialogCancel"));
    ASSERT_TRUE(test::waitUntil([&] { return returned.count() == 1; }));
    // The signal comes before the row has finished moving, so its position is awaited separately.
    ASSERT_TRUE(test::waitUntil([&] { return swipePosition() == 0; }));

    // Failing: the row returns and the toast says so.
    entries->failing = true;
    swipeLeft(item(marker));
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return returned.count() == 2; }));
    EXPECT_EQ(toast(), QStringLiteral("Löschen fehlgeschlagen."));
    ASSERT_TRUE(test::waitUntil([&] { return swipePosition() == 0; }));
    // The write was refused before it reached the database, so the two dates and three entries are
    // still there.
    EXPECT_EQ(historyTexts().size(), 5);

    // Deleted: the row goes with the list.
    entries->failing = false;
    // Removes the failure's toast, so that the check at the end speaks for the successful deletion
    // alone.
    clearToasts();
    swipeLeft(item(marker));
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return item(marker) == nullptr; }));
    EXPECT_EQ(returned.count(), 2);
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(StudentDetailScreenTest, NamesAndNotesShowAsTyped)
{
    // Renamed before mounting, so the page sees the new name from its first load.
    sorvantik::test::waitFor(
        students->updateStudent(studentOf(classA, pupil), QStringLiteral("<i>x</i>"), QStringLiteral("Adler")));
    mount(QSize(1200, 900));
    openReady();
    view->render();
    QQuickItem* title = test::findItem(item("studentDetailTitle"), QStringLiteral("semesterAppBarTitleText"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Übersicht: Adler, <i>x</i>"));
    // With automatic format detection the name would appear as an italic x without its tags.
    EXPECT_EQ(title->property("textFormat").toInt(), Qt::PlainText);
}

TEST_F(StudentDetailScreenTest, EscapeLeavesThePage)
{
    mount(QSize(1200, 900));
    openReady();
    // Key events go to the item with active focus; sent earlier, Escape could miss the page.
    ASSERT_TRUE(test::waitUntil([&] { return item("studentDetailScreen")->hasActiveFocus(); }));
    test::key(view->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return item("studentDetailScreen") == nullptr; }));
}

// From the class details page a tap on the pupil's tile, or Enter on it, opens the pupil's page.
TEST_F(StudentDetailScreenTest, TheStudentListTileOpensThePupilsPage)
{
    mount(QSize(500, 900));
    const SchoolClassEntity schoolClass = sorvantik::test::waitFor(classes->getClass(classA));
    detach(AppNav::classDetails(*router, schoolClass), LogArea::ui, QStringLiteral("Klasse öffnen"));
    const QString tile = QStringLiteral("student-") + pupil;
    // The tile's object name contains the pupil's id, so its presence means that the list has
    // loaded this pupil.
    ASSERT_TRUE(test::waitUntil([&] { return item(tile) != nullptr; }));
    ASSERT_TRUE(settled());
    clickSettled(tile);
    ASSERT_TRUE(test::waitUntil([&] { return model() != nullptr; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model()->title(), QStringLiteral("Übersicht: Adler, Anna"));
    test::key(view->view(), Qt::Key_Escape);
    // A null model tells that the pupil's page has left the window; the class page with its tile
    // is then on top again.
    ASSERT_TRUE(test::waitUntil([&] { return model() == nullptr; }));
    ASSERT_TRUE(settled());

    // The tile is looked up again, and focusing it directly spares the test the tab order of the
    // page.
    item(tile)->forceActiveFocus(Qt::TabFocusReason);
    test::key(view->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return model() != nullptr; }));
}

}  // namespace
}  // namespace sorvantik
