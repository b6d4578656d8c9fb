/*
 * Operates the daily entry sheet in a rendered window with clicks and keys, and checks what it
 * shows and what lands in the database. open() loads a scene with one button, shows the sheet from
 * it and returns once the sheet is ready and has stopped moving. Items are then found by object
 * name. Writes can finish after the key that caused them, so stored values are polled with
 * waitUntil(). The base fixture's SetUp has already made the session, but a test can still change
 * the pupil or the class before open().
 */
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/tests/daily_entry_sheet_fixture.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/observability/fire_in_session.h"
#include "tests/support/qml_view.h"

#include <QTest>

#include <gtest/gtest.h>

// Qt's build generates this function for the QML module; it is declared here by hand, at global
// scope, where the definition lives.
void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

// Taking the address is enough to make the linker keep the module's registration code, which it
// could drop from a static library if nothing referred to it.
[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

// The sheet opened from a button of an offscreen window, over the real database.
class DailyEntrySheetViewTest : public test::DailyEntrySheetTest
{
protected:
    void TearDown() override
    {
        // The window holds the sheet, which uses the session, so it must go before the base class
        // resets that session.
        view.reset();
        DailyEntrySheetTest::TearDown();
    }

    // Each call replaces the window, so item pointers from an earlier one must not be used
    // afterwards.
    void open(int width, QList<GradeEntity> callerGrades = {})
    {
        view = std::make_unique<test::QmlView>(QSize(width, 900));
        ASSERT_TRUE(view->load(QByteArray("import QtQuick\nimport QtQuick.Controls\n"
                                          "Item { anchors.fill: parent\n"
                                          "  Button { objectName: \"opener\"; text: \"Öffnen\"; focus: true } }")));
        opener = view->find<QQuickItem>(QStringLiteral("opener"));
        // The sheet can give the focus back to the opener only if the opener had it before.
        opener->forceActiveFocus();
        // Detached, since the test has to act while the sheet is open. The sheet counts as ready
        // when its "Fertig" button exists and is enabled.
        detach(DailyEntrySheet::show(opener, *session, inputs(std::move(callerGrades))), LogArea::ui,
               QStringLiteral("Tageseintrag zeigen"));
        ASSERT_TRUE(test::waitUntil([&] { return item("dailyEntryDone") && item("dailyEntryDone")->isEnabled(); }));
        settle();
    }

    QQuickItem* item(const char* name) { return view->findInWindow(QString::fromUtf8(name)); }
    bool shows(const char* name)
    {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    // Waits until the frame stands still (dialogs move in).
    void settle()
    {
        QPointF last(-1, -1);
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* body = item("dialogBody");
            if (body == nullptr) {
                return false;
            }
            view->render();
            const QPointF at = body->mapToScene(QPointF(0, 0));
            // exchange() stores the new position and returns the old one, so the wait ends at the
            // first look that matches the one before: heights of 300, 120 and 120 end it at the
            // third.
            return std::exchange(last, at) == at;
        }));
    }
    // The buttons share one object name and differ in `option`, which counts from 0: on this scale
    // option 1 is the grade 2.
    QQuickItem* gradeButton(int option)
    {
        QList<QQuickItem*> buttons;
        collect(view->view().contentItem(), QStringLiteral("gradeButton"), buttons);
        for (QQuickItem* button : buttons) {
            if (button->property("option").toInt() == option) {
                return button;
            }
        }
        return nullptr;
    }
    // Follows the visual children, not the QObject children, so it also reaches items that a
    // repeater created. The search goes on below a match.
    static void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
    {
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name) {
                found.append(child);
            }
            collect(child, name, found);
        }
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { test::key(view->view(), key, modifiers); }
    // Types ASCII text into the focused item.
    void type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c) {
            QTest::keyClick(&view->view(), *c);
        }
    }

    std::unique_ptr<test::QmlView> view;
    QQuickItem* opener = nullptr;
};

TEST_F(DailyEntrySheetViewTest, BelowAWindowWidthOf600ItIsABottomSheetFrom600ACentredDialogAtMost450Wide)
{
    open(599);
    EXPECT_TRUE(shows("dialogDragHandle"));
    EXPECT_EQ(item("dialogBody")->width(), 599);
    key(Qt::Key_Escape);
    // The first sheet must be gone before the next open(), or its items could be taken for the new
    // one's.
    ASSERT_TRUE(test::waitUntil([&] { return item("dialogBody") == nullptr; }));

    open(600);
    EXPECT_FALSE(shows("dialogDragHandle"));
    EXPECT_LE(item("dailyEntryForm")->width(), 450);
    // A collapsed form would also pass the upper limit, hence this lower one.
    EXPECT_GT(item("dailyEntryForm")->width(), 300);
}

TEST_F(DailyEntrySheetViewTest, DigitsOnTheMainRowAndTheKeypadEnterTheGradeOfThatLabel)
{
    open(800);
    test::click(gradeButton(1));
    ASSERT_TRUE(test::waitUntil([&] { return stored().value() == Decimal(2); }));
    key(Qt::Key_5);
    ASSERT_TRUE(test::waitUntil([&] { return stored().value() == Decimal(5); }));
    key(Qt::Key_3, Qt::KeypadModifier);
    ASSERT_TRUE(test::waitUntil([&] { return stored().value() == Decimal(3); }));
    // Digits without an option of that label do nothing.
    key(Qt::Key_9);
    key(Qt::Key_0, Qt::KeypadModifier);
    // A write that must not happen cannot be waited for, so a mistaken one gets 50 ms to show
    // before the value is checked.
    QTest::qWait(50);
    EXPECT_EQ(stored().value(), Decimal(3));
    EXPECT_TRUE(gradeButton(2)->property("selected").toBool());
}

TEST_F(DailyEntrySheetViewTest, EnterOnFertigClosesAndEscapeGivesTheFocusBackToTheOpener)
{
    open(800);
    // Tab walks the sheet's stops (toggles, grades, note) and reaches "Fertig"; Shift+Tab leaves it.
    int tabs = 0;
    // The limit of 30 turns a focus chain that misses the button into a failure instead of an
    // endless loop.
    while (!item("dailyEntryDone")->hasActiveFocus() && tabs < 30) {
        key(Qt::Key_Tab);
        ++tabs;
    }
    ASSERT_TRUE(item("dailyEntryDone")->hasActiveFocus()) << tabs;
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_FALSE(item("dailyEntryDone")->hasActiveFocus());
    key(Qt::Key_Tab);
    ASSERT_TRUE(item("dailyEntryDone")->hasActiveFocus());
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return item("dialogBody") == nullptr; }));
    EXPECT_EQ(doneCalls, 1);

    open(800);
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return item("dialogBody") == nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return opener->hasActiveFocus(); }));
    // Still 1 from the first sheet: closing with Escape does not run the done callback.
    EXPECT_EQ(doneCalls, 1);
}

TEST_F(DailyEntrySheetViewTest, ATypedNoteThenEscapeIsStored)
{
    open(800);
    QQuickItem* note = item("inlineStudentNoteField");
    test::click(note);
    type("kam spaeter");
    // Nothing has confirmed the note by now, so closing the sheet must itself write the typed
    // text.
    key(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return stored().note() == QStringLiteral("kam spaeter"); }));
    EXPECT_FALSE(stored().value());
}

TEST_F(DailyEntrySheetViewTest, HidingTheAppWritesTheTypedNoteAndTheSheetStaysOpen)
{
    open(800);
    test::click(item("inlineStudentNoteField"));
    type("Heft");
    lifecycle->set(AppLifecycleState::hidden);
    ASSERT_TRUE(test::waitUntil([&] { return stored().note() == QStringLiteral("Heft"); }));
    EXPECT_TRUE(shows("dailyEntryForm"));
    // The note was written because the app was hidden, not because the sheet was finished.
    EXPECT_EQ(doneCalls, 0);
}

TEST_F(DailyEntrySheetViewTest, TypingOneZeroOverTheSelectedFiveGivesTenLateMinutes)
{
    open(800);
    test::click(item("toggleLate"));
    // Waits for the selection and not just the focus, because the text is selected a moment later.
    // Digits typed before that would join the 5 instead of replacing it.
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem* field = item("lateMinutesField");
        return field && field->hasActiveFocus() && field->property("selectedText").toString() == u"5";
    }));
    key(Qt::Key_1);
    key(Qt::Key_0);
    EXPECT_EQ(item("lateMinutesField")->property("text").toString(), QStringLiteral("10"));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return stored().absence() == AbsenceRegistry::late(); }));
    EXPECT_EQ(stored().lateMinutes(), 10.0);
    ASSERT_TRUE(test::waitUntil(
        [&] { return item("toggleLate")->property("text").toString() == QStringLiteral("Verspätet (10 Min.)"); }));
}

// Under the name the sheet says which day it records and for which class and subject.
TEST_F(DailyEntrySheetViewTest, TheSheetNamesTheDayAndTheClassWithItsSubject)
{
    // Must come before open(), which copies the class into the sheet's inputs.
    schoolClass.subject = QStringLiteral("Mathe");
    open(800);
    const QString line = item("dailyEntryDay")->property("text").toString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Montag, 07.10.2024 · "))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" Mathe"))) << line.toStdString();
}

TEST_F(DailyEntrySheetViewTest, APupilsNameIsShownAsTyped)
{
    // Takes the place of the fixture's pupil; the name holds markup on purpose.
    pupil = addStudent(classA, QStringLiteral("<b>x</b>"), QStringLiteral("Berg"));
    open(800);
    QQuickItem* name = item("dailyEntryStudentName");
    EXPECT_TRUE(name->property("text").toString().contains(QStringLiteral("<b>x</b>")));
    // The text property keeps the tags even when they are rendered as bold type, so only the
    // format shows that the teacher sees them as typed.
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));
}

}  // namespace
}  // namespace sorvantik
