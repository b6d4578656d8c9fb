/*
 * Gives dialog tests a session to run in: a container of providers over the class storage fixture,
 * with fakes for what the dialogs do not need, and a QML page in a window. Lesson helpers write
 * through the timetable commands and read back through the queries, while the window helpers send
 * keys and look items up by object name. SetUp builds the container but no window, so a test has
 * to call showPage() before it uses page(), find(), key() or anything built on them. Most lookups
 * poll until a condition holds, because dialogs open and close over several frames.
 */
#pragma once

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/repository_providers.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "packages/class_register/tests/student_fakes.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/data_providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/classes/providers.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

// Declared outside the namespace because Qt generates this function at global scope. SetUp takes
// its address but does not call it.
void qml_register_types_Sorvantik_Timetable();

namespace sorvantik::test {

// Answers with no holidays for whatever school year is asked, so holidays do not affect the
// lessons a test adds.
class TimetableDialogHolidays final : public ILessonDayHolidays
{
public:
    QCoro::Task<QList<DaySpan>> holidaySpans(QString) override { co_return QList<DaySpan>{}; }
};

// The session over the real database and key (pupils are stand-ins), today Monday 6 October
// 2025 (school year 25/26, German wording), the class "7a", frames that end when the test says so,
// and a page in an offscreen window for the dialogs to open over.
class TimetableDialogsTest : public ClassStorageTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the database, the encryption service and addClass() used
        // below are its work.
        ClassStorageTest::SetUp();
        (void)&qml_register_types_Sorvantik_Timetable;
        // The class belongs to 25/26, the school year in which the fixed date of 6 October 2025
        // falls.
        seventh = addClass(QStringLiteral("7a"), QStringLiteral("25/26"));
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<InMemoryLocalPrefsStore>()),
            studentRepositoryProvider.overrideWithValue(std::make_shared<FakeStudentRepository>()),
            studentEventRepositoryProvider.overrideWithValue(std::make_shared<NoStudentEvents>()),
            dailyStudentStatusRepositoryProvider.overrideWithValue(std::make_shared<NoDailyStatuses>()),
            lessonDayHolidaysProvider.overrideWithValue(std::make_shared<TimetableDialogHolidays>()),
            todayProvider.overrideWithValue(CalendarDay::of(2025, 10, 6)),
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
        };
        // The order of the three groups matters, since a later binding replaces an earlier one for
        // the same provider: defaults, then the composition, then the test's own. The screen
        // fixture gives todayProvider a new value this way.
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        // The virtual call is made here and not in a constructor, so a derived fixture's version
        // runs and finds its own members already built.
        for (Override& binding : extraOverrides()) {
            overrides.push_back(std::move(binding));
        }
        container = std::make_unique<Container>(std::move(overrides));
        // The toast controller is shared by the whole process, so a message from an earlier test
        // could otherwise pass for one of this test.
        ToastController::instance().dismiss();
    }
    void TearDown() override
    {
        // Tears down from the outside in: first the window, whose items may still use the session,
        // then the subscriptions, then the container they listen to. The base goes last because
        // the container works on its database and key.
        qml.reset();
        watches.clear();
        if (container) {
            container->dispose();
        }
        container.reset();
        ToastController::instance().withdrawAll();
        ToastController::instance().dismiss();
        ClassStorageTest::TearDown();
    }

    // A test's own bindings, after the defaults (a later one wins).
    virtual std::vector<Override> extraOverrides() { return {}; }

    static CalendarDay d(const char* iso) { return CalendarDay::parse(QString::fromLatin1(iso)); }

    // A lesson of 7a through the commands; its stored value.
    ScheduleEntity addLesson(int weekday, int period, int duration, CalendarDay start, ScheduleRecurrence recurrence)
    {
        const auto commands = container->read(timetableCommandsProvider);
        const WriteOutcome<> added =
            sorvantik::test::waitFor(commands->addSchedule(seventh.id, weekday, period, duration, start, recurrence));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        EXPECT_TRUE(std::holds_alternative<WriteOk<>>(added));
        // Reads the lesson back from storage, so the caller gets what was really written and not a
        // copy of the arguments.
        return lessonAt(weekday, period);
    }
    ScheduleEntity lessonAt(int weekday, int period)
    {
        // Matches the stored period of a lesson and ignores its duration: a lesson of two periods
        // stored under 3 is not found under 4.
        for (const ScheduleEntity& lesson : storedLessons()) {
            if (lesson.dayOfWeek == weekday && lesson.period == period) {
                return lesson;
            }
        }
        // Marks the test as failed but lets it run on, so the caller receives an empty lesson.
        ADD_FAILURE() << "no lesson on " << weekday << " in " << period;
        return {};
    }
    QList<ScheduleEntity> storedLessons()
    {
        return sorvantik::test::waitFor(container->read(timetableQueriesProvider)->getSchedulesForClass(seventh.id));
    }
    static ScheduleRecurrence weekly() { return ScheduleRecurrence{1, RecurrenceEnd::schoolYearEnd, std::nullopt}; }

    // The page the dialogs open over.
    void showPage(QSize size = QSize(900, 800))
    {
        qml = std::make_unique<QmlView>(size);
        // The page counts each Escape that reaches it, which is how escapeReachesPage() can tell
        // whether a dialog still holds the keyboard.
        ASSERT_TRUE(qml->load(QByteArray(R"(
import QtQuick
Item {
    objectName: "page"
    property int escapes: 0
    focus: true
    Keys.onEscapePressed: escapes++
}
)")));
        // An item gets keys only in the active window, so the window is activated and waited for
        // before the page takes the focus.
        qml->view().requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
        qml->root()->forceActiveFocus();
    }
    QQuickItem* page() const { return qml->root(); }
    QQuickItem* find(const char* name) { return qml->findInWindow(QString::fromLatin1(name)); }
    // Waits for the item to exist, be visible and have a width, so that it is laid out when the
    // test uses it. Gives null if that does not happen in time.
    QQuickItem* shown(const char* name)
    {
        QQuickItem* found = nullptr;
        const bool visible = sorvantik::test::waitUntil([&] {
            found = find(name);
            return found != nullptr && found->isVisible() && found->width() > 0;
        });
        return visible ? found : nullptr;
    }
    QQuickItem* focused() const { return qml->view().activeFocusItem(); }
    void key(int code) { sorvantik::test::key(qml->view(), code); }
    // Every shown item of that name in the window, popups included, in tree order.
    QList<QQuickItem*> allNamed(const char* name)
    {
        QList<QQuickItem*> found;
        const QString wanted = QString::fromLatin1(name);
        // Held in a std::function because the lambda calls itself by name. It starts at the
        // window's content item and not at the page, since popups are placed beside the page.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == wanted && at->isVisible()) {
                found.append(at);
            }
            for (QQuickItem* child : at->childItems()) {
                walk(child);
            }
        };
        walk(qml->view().contentItem());
        return found;
    }
    // Some dialog shows this title (a closing one may still be there beside it).
    bool titleShown(const QString& title)
    {
        // Searches the whole window again on each try, because the label may not exist yet when
        // waiting begins.
        return sorvantik::test::waitUntil([&] {
            for (QQuickItem* label : allNamed("dialogTitle")) {
                if (label->property("text").toString() == title) {
                    return true;
                }
            }
            return false;
        });
    }
    QString focusedName() const { return focused() != nullptr ? focused()->objectName() : QString(); }
    // A dialog's frame for writes that settle without a window: closed only when the write took effect.
    std::unique_ptr<DialogFrameModel> frame() { return std::make_unique<DialogFrameModel>(DialogDescription{}, 800); }
    // The viewed year's classes once there are `count` of them, kept watched while the test runs.
    QList<SchoolClassEntity> activeClasses(qsizetype count)
    {
        QList<SchoolClassEntity> latest;
        watches.push_back(container->listen(
            activeYearClassesProvider,
            [&latest](const QList<SchoolClassEntity>*, const QList<SchoolClassEntity>& classes) { latest = classes; },
            {}, true));
        EXPECT_TRUE(sorvantik::test::waitUntil([&] { return latest.size() == count; }));
        return latest;
    }

    // Tab until an item of that name has the focus; false when it never gets it.
    bool tabTo(const char* name, int limit = 40)
    {
        // Looks before it presses, so an item that already has the focus counts without a Tab. The
        // limit ends the search when Tab merely circles through other items, and the check after
        // the loop covers the last press.
        for (int i = 0; i < limit; ++i) {
            if (focused() != nullptr && focused()->objectName() == QString::fromLatin1(name)) {
                return true;
            }
            key(Qt::Key_Tab);
        }
        return focused() != nullptr && focused()->objectName() == QString::fromLatin1(name);
    }
    // The same for the item of that name whose text is `text`.
    bool tabTo(const char* name, const QString& text, int limit = 40)
    {
        // Without a focused item the name is empty and does not match, so the text is not read
        // from a null item.
        auto there = [&] { return focusedName() == QString::fromLatin1(name) && focused()->property("text") == text; };
        for (int i = 0; i < limit && !there(); ++i) {
            key(Qt::Key_Tab);
        }
        return there();
    }
    bool dialogGone()
    {
        // A closed dialog may be destroyed or just hidden, and either counts as gone.
        return sorvantik::test::waitUntil([&] {
            QQuickItem* body = find("dialogBody");
            return body == nullptr || !body->isVisible();
        });
    }
    // Focus back on the page: Escape reaches it.
    bool escapeReachesPage()
    {
        // Compares with the count before the key, so earlier presses do not matter. If a dialog
        // takes the Escape, the count stays and the result is false.
        const int before = page()->property("escapes").toInt();
        key(Qt::Key_Escape);
        return page()->property("escapes").toInt() == before + 1;
    }
    QString toast() const
    {
        // No toast gives an empty string, so a test can compare messages without checking for
        // presence first.
        const std::optional<ToastRequest>& current = ToastController::instance().current();
        return current ? current->message : QString();
    }

    SchoolClassEntity seventh;
    std::vector<Subscription> watches;
    // Shared with the container's frame scheduler binding, so a test can drive the very frames the
    // session waits for.
    std::shared_ptr<FakeFrameScheduler> frames = std::make_shared<FakeFrameScheduler>();
    std::unique_ptr<Container> container;
    std::unique_ptr<QmlView> qml;
};

}  // namespace sorvantik::test
