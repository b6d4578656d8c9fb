/*
 * Sets up what the tests of both quick grading screens share: a session over a real database in
 * which lesson days, grades, today's date and read-only mode are replaced. The test keeps hold of
 * the replaced lesson days and grades, so it can slow them down, make them fail or count their
 * calls while a screen is open. Screens are opened through a scope tied to the session, and both
 * are given up in reverse order at the end. Daily entries are prepared and checked directly in the
 * real repository.
 */
#pragma once

#include "app/core/access/access_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/time/time_providers.h"
#include "app/features/grades/data/assessment_repository_impl.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "app/features/grades/presentation/quick_grading/quick_assessment_grading_screen_model.h"
#include "app/features/grades/presentation/quick_grading/quick_grading_screen_model.h"
#include "app/features/grades/presentation/tests/daily_entry_sheet_fixture.h"
#include "packages/timetable/lesson_days/i_lesson_day_queries.h"

#include <QSignalSpy>

namespace sorvantik::test {

// The class's lesson days as the test sets them: the most recent one (none: the lookup fails),
// held back by `delayMs`; the days a picker offers (every day unless the test says otherwise).
class QuickGradingLessonDays final : public ILessonDayQueries
{
public:
    // The answer is taken before the wait, so changing `mostRecent` during a delayed lookup
    // affects the next lookup and not the running one. Neither the class nor the date argument
    // influences the answer.
    QCoro::Task<CalendarDay> getMostRecentValidLessonDate(QString, std::optional<CalendarDay>) override
    {
        ++lookups;
        const std::optional<CalendarDay> answer = mostRecent;
        if (delayMs > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        }
        if (!answer) {
            throw StateError(QStringLiteral("Stundenplan nicht lesbar"));
        }
        co_return *answer;
    }
    // Nothing here adds a day to the controller, so a listener gets no updates from it.
    Stream<CalendarDay> watchMostRecentValidLessonDate(QString) override { return m_days.stream(); }
    QCoro::Task<std::function<bool(CalendarDay)>> getSelectableLessonDayPredicate(QString, CalendarDay) override
    {
        co_return selectable;
    }

    std::function<bool(CalendarDay)> selectable = [](CalendarDay) { return true; };
    std::optional<CalendarDay> mostRecent;
    int delayMs = 0;
    // Raised at the start of a lookup, so failed and still waiting ones count too.
    int lookups = 0;

private:
    StreamController<CalendarDay> m_days;
};

// The grades of the real repository; assessment grade writes held back by the next of `delays`,
// failing while `failing` is set.
class QuickGradingTestGrades final : public IGradeRepository
{
public:
    explicit QuickGradingTestGrades(std::shared_ptr<IGradeRepository> inner)
        : m_inner(std::move(inner))
    {
    }

    QCoro::Task<void> addGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                               std::optional<Decimal> value) override
    {
        // Waiting and refusing come before counting: `saves` holds the writes passed on to the
        // real repository, not the refused attempts.
        co_await hold();
        ++saves;
        co_await m_inner->addGrade(assessmentId, note, studentId, value);
    }
    QCoro::Task<void> deleteAssessmentGrade(QString assessmentId, QString studentId) override
    {
        co_await hold();
        ++deletions;
        co_await m_inner->deleteAssessmentGrade(assessmentId, studentId);
    }
    QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) override
    {
        // Reads go straight through; `delays` and `failing` concern writes alone.
        return m_inner->getGradesForClass(classId);
    }
    QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList studentIds) override
    {
        return m_inner->getGradesForStudents(studentIds);
    }
    Stream<QList<GradeEntity>> watchGradesForStudents(QStringList studentIds) override
    {
        return m_inner->watchGradesForStudents(studentIds);
    }
    Stream<WeekCoverage> watchCoverage(DaySpan span) override { return m_inner->watchCoverage(span); }

    // Milliseconds, used up one per write in call order, with saves and deletions sharing the
    // queue. With {200} the first write waits 200 ms and the second does not wait.
    std::deque<int> delays;
    bool failing = false;
    int saves = 0;
    int deletions = 0;

private:
    // Takes its delay and the failure flag before it suspends. Overlapping writes therefore get
    // their delays in the order they began, and a test may reset `failing` while a write sleeps
    // without rescuing that write. With {200} and `failing` set, the write sleeps for 200 ms and
    // then throws.
    QCoro::Task<void> hold()
    {
        const int delay = delays.empty() ? 0 : delays.front();
        if (!delays.empty()) {
            delays.pop_front();
        }
        const bool fail = failing;
        if (delay > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        }
        if (fail) {
            throw StateError(QStringLiteral("Schreiben abgelehnt"));
        }
    }

    std::shared_ptr<IGradeRepository> m_inner;
};

// Class 5a (participation noten_1_6, exam noten_1_6) with Anna Adler, Ben Berg and Clara Cramer,
// in a session over the real database whose daily entries and assessment grades the test can
// slow down or fail; today is 9 October 2024.
class QuickGradingTest : public DailyEntrySheetTest
{
protected:
    // The grades wrapper has to exist before the session is made, because the session's override
    // receives the pointer. Subclasses call this first and build on its class, pupils and
    // database.
    void SetUp() override
    {
        DailyEntrySheetTest::SetUp();
        ben = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
        clara = addStudent(classA, QStringLiteral("Clara"), QStringLiteral("Cramer"));
        schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
        grades = std::make_shared<QuickGradingTestGrades>(std::make_shared<GradeRepositoryImpl>(db, encryption));
        session = makeQuickSession();
        // The toast controller is one instance for the whole process, so a message of an earlier
        // test could still be showing.
        clearToasts();
    }

    // The models hold a plain pointer to the scope, and the scope one to the session's container.
    // Hence models go first, then the scope, and the base cleans up last.
    void TearDown() override
    {
        models.clear();
        assessmentModels.clear();
        scope.reset();
        clearToasts();
        DailyEntrySheetTest::TearDown();
    }

    // Makes a session with the fixture's replacements followed by those in `more`. Lesson days and
    // grades are passed as shared pointers, so later changes to their fields reach a session that
    // already exists.
    std::unique_ptr<Container> makeQuickSession(QQuickWindow* window = nullptr, std::vector<Override> more = {})
    {
        std::vector<Override> extra;
        extra.push_back(todayProvider.overrideWithValue(today));
        extra.push_back(lessonDayQueriesProvider.overrideWithValue(std::shared_ptr<ILessonDayQueries>(lessonDays)));
        extra.push_back(gradeRepositoryProvider.overrideWithValue(std::shared_ptr<IGradeRepository>(grades)));
        // The lambda reads the member through `this`, so the session must not outlive the fixture.
        extra.push_back(isReadonlyProvider.overrideWith([this](Ref&) { return readonly; }));
        for (Override& binding : more) {
            extra.push_back(std::move(binding));
        }
        return makeSession(window, std::move(extra));
    }

    // Keeps the order of the ids, which is the order the screen goes through; the ids have to
    // belong to class 5a.
    QList<StudentUIModel> pupils(std::initializer_list<QString> ids)
    {
        QList<StudentUIModel> list;
        for (const QString& id : ids) {
            list.append(StudentUIModel(studentOf(classA, id)));
        }
        return list;
    }
    QList<StudentUIModel> allPupils() { return pupils({pupil, ben, clara}); }

    // Builds a fresh cursor per call. Copies of the returned arguments share that cursor, so a
    // test can keep its copy and look at the cursor later. The position counts from 0, and a null
    // start gives a cursor without a date.
    QuickGradingArgs args(QList<StudentUIModel> students, int position = 0,
                          std::optional<CalendarDay> start = CalendarDay::of(2024, 10, 7))
    {
        auto cursor = std::make_shared<ResumeCursor>(ResumeCursor{.studentIndex = position, .initialDate = start});
        return QuickGradingArgs{schoolClass, std::move(students), std::move(cursor)};
    }

    // A screen model under a scope of the session, opened with the arguments.
    QuickGradingScreenModel& open(const QuickGradingArgs& arguments)
    {
        // Created once and reused by both kinds of screen, so it keeps the session that was
        // current at the first opening.
        if (!scope) {
            scope = std::make_unique<ProviderScope>();
            scope->setContainer(session.get());
        }
        auto model = std::make_unique<QuickGradingScreenModel>();
        model->setScope(scope.get());
        model->open(arguments);
        models.push_back(std::move(model));
        return *models.back();
    }

    // Waits until the visit's note has come from the delivered grades (the form takes input).
    static void waitReady(QuickGradingScreenModel& model)
    {
        ASSERT_TRUE(waitUntil([&] { return model.noteLoaded() && model.form()->enabled(); }));
    }

    // The stored day of a pupil, read through the real repository without changing it.
    DailyEntry storedOf(const QString& student, CalendarDay date)
    {
        std::optional<DailyEntry> seen;
        // The callback notes the entry and hands it back as it was, which turns a change into a
        // read.
        sorvantik::test::waitFor(real->mutate(student, date, [&](const DailyEntry& entry) {
            seen = entry;
            return entry;
        }));
        // A blank day stands in if the callback was not called.
        return seen.value_or(DailyEntry(student, date));
    }

    // Replaces note and value together through the real repository, so a null argument is handed
    // on as "none" and does not mean "keep the old one".
    void storeOn(const QString& student, CalendarDay date, std::optional<int> value, std::optional<QString> note)
    {
        std::optional<Decimal> decimal;
        if (value) {
            decimal = Decimal(*value);
        }
        sorvantik::test::waitFor(real->mutate(
            student, date, [&](const DailyEntry& entry) { return entry.withParticipation(note, decimal); }));
    }

    void clearDay(const QString& student, CalendarDay date)
    {
        sorvantik::test::waitFor(real->mutate(student, date, [](const DailyEntry& entry) { return entry.cleared(); }));
    }

    // Waits until no write of the screens is queued or running.
    static void settleWrites()
    {
        // The counter is shared by the whole process, so the wait covers the writes of all open
        // screens.
        ASSERT_TRUE(waitUntil([] { return PendingViewWrites::instance().count() == 0; }));
    }

    static void clearToasts()
    {
        // Dismissing one toast can bring up the next, hence the loop until none is current.
        while (ToastController::instance().current()) {
            ToastController::instance().dismiss();
        }
    }
    // Gives the message of the current toast, or null if none is showing, so a test can also check
    // that the screen stayed silent.
    static std::optional<QString> toast()
    {
        const auto& current = ToastController::instance().current();
        return current ? std::optional<QString>(current->message) : std::nullopt;
    }

    // Exists from construction on, unlike `grades`, which needs the database and is made in SetUp.
    std::shared_ptr<QuickGradingLessonDays> lessonDays = std::make_shared<QuickGradingLessonDays>();
    std::shared_ptr<QuickGradingTestGrades> grades;
    CalendarDay today = CalendarDay::of(2024, 10, 9);
    bool readonly = false;
    QString ben;
    QString clara;
    std::unique_ptr<ProviderScope> scope;
    // Held by pointer so that a screen keeps its address when the vector grows; the references
    // handed out by `open` rely on that.
    std::vector<std::unique_ptr<QuickGradingScreenModel>> models;
    std::vector<std::unique_ptr<QuickAssessmentGradingScreenModel>> assessmentModels;
};

}  // namespace sorvantik::test
