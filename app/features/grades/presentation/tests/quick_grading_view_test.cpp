/*
 * Drives the quick-grading screen through real key, mouse and drag events in an offscreen window
 * and checks the result in the model and the store. A test mounts the window, opens the screen
 * through the router and waits until it takes input. Pages, dialogs and visits move in with
 * animations, so input is sent only after the target has come to rest. Objects are looked up by
 * name again after each change, as the screen and its model are replaced when it is opened anew.
 */
#include "app/core/router/app_nav.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/features/grades/presentation/grade_pages.h"
#include "app/features/grades/presentation/tests/quick_grading_fixture.h"
#include "app/features/grades/presentation/tests/work_screens_window.h"
#include "packages/observability/fire_in_session.h"
#include "tests/support/qml_view.h"
#include "tests/support/settled_click.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Declared outside the namespace because the function that Qt generates for a QML module is a
// global one.
void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

// Taking the address is enough to make the linker keep the module's type registration; without a
// reference it could drop it from a static library, and the QML types would be unknown at run
// time.
[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

const CalendarDay kMonday = CalendarDay::of(2024, 10, 7);

// The work screens in an offscreen window as the app shows them: the router's stacks with the
// class details page and the quick-grading screen, over the real database.
class QuickGradingViewTest : public test::QuickGradingTest
{
protected:
    // The window goes before the router whose pages it shows, and both before the base class takes
    // down what they were built on.
    void TearDown() override
    {
        view.reset();
        router.reset();
        QuickGradingTest::TearDown();
    }

    // The order is fixed: the first call fills view, frames and router and returns the overrides,
    // the session is made from those, and only then can the pages be shown. Calling it again
    // replaces the window, which the tests with several sizes rely on.
    void mount(QSize size)
    {
        std::vector<Override> more = test::openWorkScreens(size, pageFiles, view, frames, router);
        session = makeQuickSession(&view->view(), std::move(more));
        test::showWorkScreens(*view, *router, *session);
    }

    // Opens quick grading on Monday and waits until its form takes input.
    void openGrading(const QList<StudentUIModel>& students)
    {
        // The navigation is not awaited; the wait below takes over and ends when the screen can be
        // used.
        detach(AppNav::quickGrading(*router, schoolClass, students, kMonday), LogArea::ui,
               QStringLiteral("Schnellbewerten"));
        waitForGrading();
    }
    void waitForGrading()
    {
        // The model and its form may not exist yet while the page is being built, so both are
        // checked for null on each poll.
        ASSERT_TRUE(test::waitUntil([&] {
            QuickGradingScreenModel* model = grading();
            return model != nullptr && model->form() != nullptr && model->form()->enabled();
        }));
        ASSERT_TRUE(settled());
        // The visit has moved in.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* area = item("gradingVisitArea");
            return area != nullptr && !area->property("sliding").toBool();
        }));
        // The grade key takes the focus as the visit is made.
        ASSERT_TRUE(test::waitUntil([&] { return focusedGradeButton() != nullptr; }));
    }

    QQuickItem* item(const char* name) { return view->findInWindow(QString::fromUtf8(name)); }
    bool shows(const char* name)
    {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    // Looks the model up afresh on each call and gives null while the screen is not in the window.
    // A pointer kept over a reopening would refer to the old model.
    QuickGradingScreenModel* grading()
    {
        QQuickItem* screen = item("quickGradingScreen");
        return screen ? screen->findChild<QuickGradingScreenModel*>(QStringLiteral("quickGradingScreenModel"))
                      : nullptr;
    }
    QQuickItem* focusedGradeButton()
    {
        QQuickItem* focused = view->view().activeFocusItem();
        return focused && focused->objectName() == u"gradeButton" ? focused : nullptr;
    }
    // Stack views take no input while a page moves in or out.
    bool settled() { return test::routerStacksSettled(*view); }
    // Waits for the stacks too, and not only for the screen to vanish, so that the next click or
    // opening is not swallowed by the page transition.
    bool gone()
    {
        return test::waitUntil([&] { return item("quickGradingScreen") == nullptr && settled(); });
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { test::key(view->view(), key, modifiers); }
    // Types ASCII text into the focused item.
    void type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c) {
            QTest::keyClick(&view->view(), *c);
        }
    }
    // Clicks the item once it is shown and stands still (dialogs move in).
    void clickSettled(const char* name)
    {
        // A start value that an item on the scene will hardly have, so the first poll only records
        // the position.
        QPointF last(-1, -1);
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* found = item(name);
            if (found == nullptr || !found->isVisible() || found->width() <= 0) {
                return false;
            }
            view->render();
            const QPointF at = found->mapToScene(QPointF(0, 0));
            // The exchange stores the new position and returns the one before, so the condition
            // holds only when two polls in a row found the same place. A click aimed at a moving
            // item would miss it.
            return std::exchange(last, at) == at;
        })) << name;
        test::click(item(name));
    }
    // Whether a day of the open date picker can be chosen: its tap handler is on.
    bool dayTakesTaps(const char* name)
    {
        for (QObject* child : item(name)->findChildren<QObject*>()) {
            // Matched as a part of the class name, since a type declared in QML can carry a
            // generated suffix.
            if (QByteArray(child->metaObject()->className()).contains("TapHandler")) {
                return child->property("enabled").toBool();
            }
        }
        ADD_FAILURE() << "no tap handler on " << name;
        return false;
    }
    // A horizontal drag over the item's centre, `steps` moves of `stride` pixels `delayMs` apart.
    void drag(QQuickItem* over, int steps, int stride, int delayMs)
    {
        // Computed once from the centre and then advanced by hand; the item may move with the
        // drag, and the pointer must keep its own steady pace.
        QPoint at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2)).toPoint();
        QTest::mousePress(&view->view(), Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 0; step < steps; ++step) {
            at.rx() += stride;
            QTest::mouseMove(&view->view(), at, delayMs);
        }
        QTest::mouseRelease(&view->view(), Qt::LeftButton, Qt::NoModifier, at, delayMs);
    }

    QTemporaryDir pageFiles;
    std::unique_ptr<test::QmlView> view;
    std::shared_ptr<WindowFrameScheduler> frames;
    std::shared_ptr<Router> router;
};

TEST_F(QuickGradingViewTest, TheArrowsChangeThePupilExceptInsideTheNoteField)
{
    mount(QSize(900, 800));
    openGrading(allPupils());
    key(Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return grading()->position() == 1; }));
    waitForGrading();
    key(Qt::Key_Left);
    ASSERT_TRUE(test::waitUntil([&] { return grading()->position() == 0; }));
    waitForGrading();

    // A click puts the focus into the note field, from where the arrows belong to the text and no
    // longer to the list.
    clickSettled("inlineStudentNoteField");
    ASSERT_TRUE(test::waitUntil([&] { return item("inlineStudentNoteField")->hasActiveFocus(); }));
    type("ab");
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    key(Qt::Key_Left);
    // Gives a change of pupil the time to happen; an immediate check would pass even if one were
    // on its way.
    QTest::qWait(50);
    EXPECT_EQ(grading()->position(), 0);
    EXPECT_EQ(grading()->note(), QStringLiteral("ab"));
    // After "ab" the cursor stands at 2; left, right, left takes it to 1, which shows that the
    // field itself received the arrows.
    EXPECT_EQ(item("inlineStudentNoteField")->property("cursorPosition").toInt(), 1);
}

TEST_F(QuickGradingViewTest, DigitsOnTheMainRowAndTheKeypadPickTheGradeOfThatLabel)
{
    mount(QSize(900, 800));
    openGrading(allPupils());
    key(Qt::Key_3);
    ASSERT_TRUE(test::waitUntil([&] { return storedOf(pupil, kMonday).value() == Decimal(3); }));
    // The keypad sends the same key with a modifier, so a shortcut matching only the plain key
    // would miss it.
    key(Qt::Key_5, Qt::KeypadModifier);
    ASSERT_TRUE(test::waitUntil([&] { return storedOf(pupil, kMonday).value() == Decimal(5); }));
    // No grade has the label 9. The key must change nothing, so the writes are settled and the 5
    // from before is still expected.
    key(Qt::Key_9);
    settleWrites();
    EXPECT_EQ(storedOf(pupil, kMonday).value(), Decimal(5));
}

TEST_F(QuickGradingViewTest, DigitsStillPickWhileADayToggleHoldsTheFocus)
{
    mount(QSize(900, 800));
    openGrading(allPupils());
    // The late-minutes dialog hands the focus back to "Verspätet", outside the grade buttons.
    clickSettled("toggleLate");
    clickSettled("lateMinutesSave");
    // The dialog must be gone and the form enabled again before the digit is sent; otherwise the
    // key would end in the minutes field or be dropped.
    ASSERT_TRUE(test::waitUntil([&] { return item("lateMinutesSave") == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return grading()->form()->enabled(); }));
    // The focus is put on the toggle explicitly, so the test does not depend on where the closing
    // dialog leaves it.
    item("toggleLate")->forceActiveFocus();
    key(Qt::Key_4);
    ASSERT_TRUE(test::waitUntil([&] { return storedOf(pupil, kMonday).value() == Decimal(4); }));
}

// As a teacher does it: "Verspätet" clicked, the minutes typed and taken with Return; the next
// digit picks the grade.
TEST_F(QuickGradingViewTest, DigitsPickAfterTheLateMinutesWereTypedAndTaken)
{
    mount(QSize(900, 800));
    openGrading(allPupils());
    clickSettled("toggleLate");
    ASSERT_TRUE(test::waitUntil([&] { return item("lateMinutesSave") != nullptr; }));
    // The digit goes to the minutes while the dialog is open, and the 4 after closing is a grade:
    // the same kind of key with two meanings, depending on the dialog.
    key(Qt::Key_7);
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return item("lateMinutesSave") == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return grading()->form()->enabled(); }));
    key(Qt::Key_4);
    ASSERT_TRUE(test::waitUntil([&] { return storedOf(pupil, kMonday).value() == Decimal(4); }));

    // Off again, on again, and the minutes taken with the pointer.
    clickSettled("toggleLate");
    // The lateness must be off before the next click. That click then switches it on again, and
    // switching on is what opens the dialog.
    ASSERT_TRUE(test::waitUntil([&] { return grading()->form()->enabled() && !grading()->form()->lateOn(); }));
    clickSettled("toggleLate");
    ASSERT_TRUE(test::waitUntil([&] { return item("lateMinutesSave") != nullptr; }));
    key(Qt::Key_5);
    clickSettled("lateMinutesSave");
    ASSERT_TRUE(test::waitUntil([&] { return item("lateMinutesSave") == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return grading()->form()->enabled(); }));
    key(Qt::Key_2);
    ASSERT_TRUE(test::waitUntil([&] { return storedOf(pupil, kMonday).value() == Decimal(2); }));
}

TEST_F(QuickGradingViewTest, EscapeAndTheMouseBackButtonSaveTheVisitAndLeave)
{
    mount(QSize(900, 800));
    openGrading(allPupils());
    test::click(item("inlineStudentNoteField"));
    type("kam zu spaet");
    // Sent with the focus still in the note field, so the typed text has to be saved from there
    // without the field being left first.
    key(Qt::Key_Escape);
    ASSERT_TRUE(gone());
    EXPECT_EQ(storedOf(pupil, kMonday).note(), QStringLiteral("kam zu spaet"));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    EXPECT_EQ(toast(), std::nullopt);

    openGrading(allPupils());
    key(Qt::Key_Right);
    ASSERT_TRUE(test::waitUntil([&] { return grading()->position() == 1; }));
    waitForGrading();
    key(Qt::Key_4);
    // Follows the digit at once, without waiting for the write, so leaving has to take the pending
    // pick along. The entry is expected for the second pupil, whom the arrow had selected.
    QTest::mouseClick(&view->view(), Qt::BackButton, Qt::NoModifier, QPoint(450, 300));
    ASSERT_TRUE(gone());
    EXPECT_EQ(storedOf(ben, kMonday).value(), Decimal(4));
}

TEST_F(QuickGradingViewTest, TheTitleOffersOnlyLessonDaysAndANewDaySavesTheTypedNoteFirst)
{
    const CalendarDay tuesday = CalendarDay::of(2024, 10, 8);
    // Limits the picker to Monday and Tuesday. The day is captured by value, since the function
    // stays in the fixture beyond this call.
    lessonDays->selectable = [tuesday](CalendarDay day) { return day == kMonday || day == tuesday; };
    mount(QSize(900, 800));
    openGrading(allPupils());
    test::click(item("inlineStudentNoteField"));
    type("Referat");
    test::click(item("quickGradingTitle"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("day-2024-10-8") && shows("confirmButton"); }));
    // Wednesday is not in the set, so its tap handler must be off, while Tuesday's is on.
    EXPECT_FALSE(dayTakesTaps("day-2024-10-9"));
    EXPECT_TRUE(dayTakesTaps("day-2024-10-8"));
    clickSettled("day-2024-10-8");
    clickSettled("confirmButton");
    // The model changes its day only after the save of the old one, so the Monday note can be read
    // right after this wait.
    ASSERT_TRUE(test::waitUntil([&] { return grading()->selectedDate() == tuesday; }));
    EXPECT_EQ(storedOf(pupil, kMonday).note(), QStringLiteral("Referat"));
    waitForGrading();
    // The new day has its own, empty note; "Referat" must not move along from Monday.
    EXPECT_EQ(grading()->note(), QString());
    EXPECT_EQ(item("quickGradingTitleDate")->property("text").toString(), QStringLiteral("08.10.2024"));
}

TEST_F(QuickGradingViewTest, OnePupilShowsOnlySpeichernAndNoProgress)
{
    mount(QSize(900, 800));
    openGrading(pupils({ben}));
    EXPECT_TRUE(shows("quickGradingSave"));
    EXPECT_FALSE(shows("quickGradingNext"));
    EXPECT_FALSE(shows("quickGradingBack"));
    EXPECT_FALSE(shows("quickGradingProgress"));
    EXPECT_FALSE(shows("quickGradingProgressTexts"));
    // The arrow must do nothing with a single pupil, so there is a short wait before the position
    // is checked.
    key(Qt::Key_Right);
    QTest::qWait(50);
    EXPECT_EQ(grading()->position(), 0);
    key(Qt::Key_2);
    // Clicked directly after the digit: saving has to include a pick made a moment ago.
    test::click(item("quickGradingSave"));
    ASSERT_TRUE(gone());
    EXPECT_EQ(storedOf(ben, kMonday).value(), Decimal(2));
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(QuickGradingViewTest, AFastDragMovesOnAndASlowOneDoesNot)
{
    mount(QSize(900, 800));
    openGrading(allPupils());
    QQuickItem* identity = item("quickGradingLargeIdentity");
    ASSERT_NE(identity, nullptr);
    // Speed decides, not distance alone. Ten moves of 6 pixels 100 ms apart make about 60 pixels
    // per second; ten of 20 pixels 10 ms apart make about 2000. The negative stride drags to the
    // left, which goes to the next pupil.
    drag(identity, 10, -6, 100);
    QTest::qWait(50);
    EXPECT_EQ(grading()->position(), 0);
    drag(identity, 10, -20, 10);
    ASSERT_TRUE(test::waitUntil([&] { return grading()->position() == 1; }));
    EXPECT_EQ(grading()->positionText(), QStringLiteral("2 von 3"));
}

TEST_F(QuickGradingViewTest, BelowAHeightOf600TheHeaderCarriesTheSmallIdentity)
{
    struct Case
    {
        const char* name;
        QSize size;
        bool compact;
    };
    // The width is the same in both rows, so only the height can switch between the two
    // identities.
    const Case cases[] = {
        {"low", QSize(700, 500), true},
        {"tall", QSize(700, 900), false},
    };
    for (const Case& c : cases) {
        mount(c.size);
        openGrading(allPupils());
        EXPECT_EQ(grading()->compact(), c.compact) << c.name;
        EXPECT_EQ(shows("quickGradingSmallIdentity"), c.compact) << c.name;
        EXPECT_EQ(shows("quickGradingLargeIdentity"), !c.compact) << c.name;
        EXPECT_EQ(item("quickGradingPositionText")->property("text").toString(), QStringLiteral("1 von 3")) << c.name;
        // The screen is closed properly before the next row mounts a new window.
        key(Qt::Key_Escape);
        ASSERT_TRUE(gone()) << c.name;
    }
}

TEST_F(QuickGradingViewTest, TheStudentListsButtonsAndTheRightSwipeOpenTheScreen)
{
    struct Case
    {
        const char* name;
        int width;
        const char* button;
        const char* hidden;
    };
    // The width decides which of the two buttons is shown, and the other one must be hidden, so
    // there is one visible way into the screen from the list's own buttons.
    const Case cases[] = {
        {"wide: the bar's button", 900, "studentListQuickGrade", "studentListQuickGradeFab"},
        {"narrow: the floating button", 500, "studentListQuickGradeFab", "studentListQuickGrade"},
    };
    for (const Case& c : cases) {
        mount(QSize(c.width, 800));
        detach(AppNav::classDetails(*router, schoolClass), LogArea::ui, QStringLiteral("Klasse"));
        ASSERT_TRUE(test::waitUntil([&] { return shows(c.button); })) << c.name;
        // The button can be visible while its page is still moving in, when the stack takes no
        // input.
        ASSERT_TRUE(settled());
        EXPECT_FALSE(shows(c.hidden)) << c.name;
        clickSettled(c.button);
        waitForGrading();
        EXPECT_EQ(grading()->positionText(), QStringLiteral("1 von 3")) << c.name;
        key(Qt::Key_Escape);
        ASSERT_TRUE(gone()) << c.name;
    }

    // The swipe to the right grades one pupil; the row springs back and stays.
    const QString rowName = QStringLiteral("student-") + ben;
    QQuickItem* row = view->findInWindow(rowName);
    ASSERT_NE(row, nullptr);
    // Starts 20 pixels from the row's left edge and travels 10 × 30 = 300 pixels to the right,
    // with pauses of 16 ms, close to one frame at 60 Hz.
    QPoint at = row->mapToScene(QPointF(20, row->height() / 2)).toPoint();
    QTest::mousePress(&view->view(), Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 10; ++step) {
        at.rx() += 30;
        QTest::mouseMove(&view->view(), at, 16);
    }
    QTest::mouseRelease(&view->view(), Qt::LeftButton, Qt::NoModifier, at, 16);
    waitForGrading();
    // The list now holds this one pupil, although the class has three.
    EXPECT_TRUE(grading()->single());
    EXPECT_EQ(grading()->studentName(), StudentUIModel(studentOf(classA, ben)).displayName());
    key(Qt::Key_Escape);
    ASSERT_TRUE(gone());
    // Looked up again by name after the return, so that the check does not rest on the pointer
    // from before the swipe.
    ASSERT_NE(view->findInWindow(rowName), nullptr);
    // The row springs back over some time, so the swipe position is polled until it is exactly 0.
    EXPECT_TRUE(test::waitUntil([&] {
        return view->findInWindow(rowName)->property("swipe").value<QObject*>()->property("position").toDouble() == 0;
    }));
}

}  // namespace
}  // namespace sorvantik
