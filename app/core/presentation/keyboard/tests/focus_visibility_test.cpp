/*
 * Tests the keyboard focus rings, the Escape handling of full-screen flows and the shortcut
 * reference in real QML scenes. Each test loads a snippet, sends keys, clicks or touches to the
 * window and then checks focus, ring flags or signal counts. Calls to scene.frame() stand between
 * steps where the tested code acts only after a frame, so moving or dropping them changes what a
 * test proves.
 */
#include "app/core/presentation/keyboard/focus_highlight.h"
#include "app/core/presentation/keyboard/keyboard_focus_builder.h"
#include "app/core/presentation/keyboard/tests/keyboard_scene.h"
#include "app/core/presentation/keyboard/keyboard_shortcuts.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Declared outside the namespace, since the function has global scope; inside sorvantik this would
// name a different function.
void qml_register_types_Sorvantik_Keyboard();

namespace sorvantik {
namespace {

// Taking the address makes the test binary refer to the registration function, so the linker has
// to bring it in. The variable itself is never read.
[[maybe_unused]] const auto linkKeyboardTypes = &qml_register_types_Sorvantik_Keyboard;

using Strategy = FocusHighlight::Strategy;
using Mode = FocusHighlight::Mode;

// A button-like item that takes the focus, and a text field, with the rings the builder reports.
const QByteArray focusContent = R"(
FocusVisibility {
    anchors.fill: parent
    KeyboardFocusBuilder {
        id: first
        objectName: "first"
        x: 10; y: 10; width: 100; height: 40
        activeFocusOnTab: true
        TapHandler { onTapped: first.forceActiveFocus() }
    }
    Rectangle {
        id: second
        objectName: "second"
        x: 10; y: 60; width: 100; height: 40
        activeFocusOnTab: true
        property alias ringVisible: secondRing.ringVisible
        KeyboardFocusBuilder { id: secondRing; focusItem: second }
        TapHandler { onTapped: second.forceActiveFocus() }
    }
    TextInput {
        objectName: "field"
        x: 10; y: 110; width: 200; height: 30
        activeFocusOnTab: true
    }
})";

// Loads the shared scene for each test and fetches the highlight from the loaded item, so both
// start fresh every time.
class FocusVisibilityTest : public ::testing::Test
{
protected:
    test::KeyboardScene scene;
    FocusHighlight* highlight = nullptr;

    void SetUp() override
    {
        // A failed assertion in SetUp() keeps the test body from running, so the tests may use
        // highlight without a null check.
        ASSERT_TRUE(scene.load("import Sorvantik.Keyboard", focusContent));
        highlight = FocusHighlight::of(scene.item());
        ASSERT_NE(highlight, nullptr);
    }

    // A press of a pointer of that kind in the middle of the window, sent to it as the platform does.
    void pressWith(QInputDevice::DeviceType type, QPointingDevice::PointerType pointer)
    {
        // The device is a local object; that works because sendEvent() delivers both events before
        // this method returns.
        const QPointingDevice device(QStringLiteral("test device"), 4711, type, pointer,
                                     QInputDevice::Capability::Position, 1, 3);
        // The point lies below the two boxes and the field, which end at y 140, so the press
        // reaches none of their tap handlers and leaves the focus where it is.
        const QPointF at(400, 500);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                          &device);
        QCoreApplication::sendEvent(&scene.qml.view(), &press);
        // On release the button that changed is still the left one, but the set of held buttons is
        // already empty.
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                            &device);
        QCoreApplication::sendEvent(&scene.qml.view(), &release);
    }
};

// Runs one input after another on the same scene, so each step starts from the state the previous
// one left. The keys between pointer steps bring the mode back to traditional, which makes the
// next switch to touch visible.
TEST_F(FocusVisibilityTest, KeysShowTheRingsAndPointersHideThemOrLeaveItToTheLastInput)
{
    EXPECT_EQ(highlight->strategy(), Strategy::automatic);
    EXPECT_EQ(highlight->mode(), Mode::traditional);

    // Owned here so that the device outlives the steps that use it and is deleted with the test.
    const auto touchScreen = std::unique_ptr<QPointingDevice>(QTest::createTouchDevice());
    struct Step
    {
        const char* what;
        std::function<void()> input;
        Strategy strategy;
        Mode mode;
    };
    // Shift counts as keyboard input but neither moves the focus nor types text.
    const auto key = [this] { scene.press(Qt::Key_Shift); };
    // Returns a function instead of pressing at once; type and kind are copied because the press
    // happens later, in the loop.
    const auto pointer = [this](QInputDevice::DeviceType type, QPointingDevice::PointerType kind) {
        return [this, type, kind] { pressWith(type, kind); };
    };
    const Step steps[] = {
        {"a key", key, Strategy::alwaysTraditional, Mode::traditional},
        {"a mouse", pointer(QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic),
         Strategy::alwaysTouch, Mode::touch},
        {"a key after the mouse", key, Strategy::alwaysTraditional, Mode::traditional},
        {"a touchpad", pointer(QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger),
         Strategy::alwaysTouch, Mode::touch},
        {"a touch screen",
         [&] {
             // QTest sends a touch sequence when its temporary object is destroyed, so two
             // statements give two events, the press and then the release.
             QTest::touchEvent(&scene.qml.view(), touchScreen.get()).press(0, QPoint(300, 500));
             QTest::touchEvent(&scene.qml.view(), touchScreen.get()).release(0, QPoint(300, 500));
         },
         Strategy::automatic, Mode::touch},
        {"a key after touch", key, Strategy::alwaysTraditional, Mode::traditional},
        {"a stylus", pointer(QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen),
         Strategy::alwaysTouch, Mode::touch},
        {"a key after the stylus", key, Strategy::alwaysTraditional, Mode::traditional},
        {"an eraser", pointer(QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser),
         Strategy::alwaysTouch, Mode::touch},
        {"an unknown device", pointer(QInputDevice::DeviceType::Unknown, QPointingDevice::PointerType::Unknown),
         Strategy::automatic, Mode::traditional},
    };
    // The step's name is added to a failure message, since all steps share these two checks.
    for (const Step& step : steps) {
        step.input();
        EXPECT_EQ(highlight->strategy(), step.strategy) << step.what;
        EXPECT_EQ(highlight->mode(), step.mode) << step.what;
    }
}

// Focus and ring are separate: a click on the first item gives it focus without a ring, Tab shows
// the ring on the second, and a mouse press hides that ring while the focus stays.
TEST_F(FocusVisibilityTest, RingsShowAfterTabAndHideOnAClickWhileTheFocusStays)
{
    QQuickItem* first = scene.find(QStringLiteral("first"));
    QQuickItem* second = scene.find(QStringLiteral("second"));
    test::click(first);
    scene.frame();
    EXPECT_TRUE(first->hasActiveFocus());
    EXPECT_FALSE(first->property("ringVisible").toBool());

    scene.press(Qt::Key_Tab);
    EXPECT_TRUE(second->hasActiveFocus());
    EXPECT_TRUE(second->property("ringVisible").toBool());
    EXPECT_FALSE(first->property("ringVisible").toBool());

    pressWith(QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic);
    EXPECT_TRUE(second->hasActiveFocus());
    EXPECT_FALSE(second->property("ringVisible").toBool());
    // Asks the free function as well, so the answer is checked without the builder's stored flag.
    EXPECT_FALSE(keyboardFocusVisible(second));
}

// The highlight has to notice a key even when the focused field consumes it as text.
TEST_F(FocusVisibilityTest, AKeyATextFieldTakesStillShowsTheRings)
{
    QQuickItem* field = scene.find(QStringLiteral("field"));
    test::click(field);
    scene.frame();
    ASSERT_TRUE(field->hasActiveFocus());
    // The click must have led to touch mode first; otherwise the change to traditional below would
    // prove nothing.
    ASSERT_EQ(highlight->mode(), Mode::touch);

    scene.press(Qt::Key_A);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("a"));
    EXPECT_EQ(highlight->mode(), Mode::traditional);
    EXPECT_TRUE(keyboardFocusVisible(field));
}

TEST_F(FocusVisibilityTest, ItsEndLeavesTheDecisionToTheLastInput)
{
    // Moves the strategy away from automatic, its starting value, so that the return to it can be
    // seen.
    scene.press(Qt::Key_Shift);
    ASSERT_EQ(highlight->strategy(), Strategy::alwaysTraditional);
    scene.qml.root()->setProperty("ready", false);
    // Carries out pending deleteLater() requests at once, so the check below sees the state after
    // those objects are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(highlight->strategy(), Strategy::automatic);
}

// Covers both directions of the fallback: without a focus item the builder watches itself, and
// once it has one, destroying the builder leaves that item alone.
TEST(KeyboardFocusBuilderTest, LeavesTheCallersItemAliveAndFallsBackToItself)
{
    test::KeyboardScene scene;
    ASSERT_TRUE(scene.load("import Sorvantik.Keyboard", R"(
Item {
    property bool showBuilder: true
    Rectangle { id: target; objectName: "target"; width: 50; height: 50; activeFocusOnTab: true }
    Loader {
        objectName: "builderLoader"
        active: parent.showBuilder
        sourceComponent: KeyboardFocusBuilder { objectName: "builder"; focusItem: target; activeFocusOnTab: true }
    }
})"));
    QQuickItem* target = scene.find(QStringLiteral("target"));
    auto* builder = qobject_cast<KeyboardFocusBuilder*>(scene.find(QStringLiteral("builder")));
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->watched(), target);

    builder->setFocusItem(nullptr);
    EXPECT_EQ(builder->watched(), builder);
    // The first Tab stops at the target, the second at the builder, which takes part in the Tab
    // order itself.
    scene.press(Qt::Key_Tab);
    scene.press(Qt::Key_Tab);
    EXPECT_TRUE(builder->hasActiveFocus());
    EXPECT_TRUE(builder->ringVisible());

    builder->setFocusItem(target);
    // The builder still has the focus but now watches the target, which has none, so the ring goes
    // out without any focus change.
    EXPECT_FALSE(builder->ringVisible());
    // A QPointer turns null when its object is deleted, so it can be checked after the Loader has
    // dropped the builder.
    const QPointer<QQuickItem> watchedTarget(target);
    scene.item()->setProperty("showBuilder", false);
    scene.frame();
    EXPECT_FALSE(watchedTarget.isNull());
}

// A flow that opens with or without a focused field, with an inner item that takes Escape itself
// while it is focused.
const QByteArray flowContent = R"(
LeaveOnEscape {
    id: flow
    property int leaves: 0
    property bool withField: false
    anchors.fill: parent
    onLeave: leaves = leaves + 1
    Column {
        TextInput { objectName: "field"; width: 200; height: 30; focus: flow.withField }
        Rectangle {
            objectName: "picker"
            width: 100; height: 30
            activeFocusOnTab: true
            Keys.onEscapePressed: (event) => { event.accepted = true }
        }
    }
})";

// Follows one flow through its first frame, plain, repeated and modified Escapes, and an inner
// item that consumes the key; the leaves counter tells which presses got through.
TEST(LeaveOnEscapeTest, TakesTheFocusAfterTheFirstFrameSoEscapeLeavesAtOnce)
{
    test::KeyboardScene scene;
    ASSERT_TRUE(scene.load("import Sorvantik.Keyboard", flowContent));
    QQuickItem* flow = scene.item();
    // The focus is requested only after a frame, so right after loading the flow must not have it
    // yet.
    EXPECT_FALSE(flow->hasActiveFocus());
    scene.frame();
    EXPECT_TRUE(flow->hasActiveFocus());

    scene.press(Qt::Key_Escape);
    EXPECT_EQ(flow->property("leaves").toInt(), 1);

    // Repeats count; modified Escapes and key releases do not.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&scene.qml.view(), &repeat);
    EXPECT_EQ(flow->property("leaves").toInt(), 2);
    // The table holds Escape without modifiers and activators are compared in full, so these two
    // presses match no entry and the counter stays at 2.
    scene.press(Qt::Key_Escape, Qt::ShiftModifier);
    scene.press(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(flow->property("leaves").toInt(), 2);

    // An inner item that handles Escape keeps it.
    scene.press(Qt::Key_Tab);
    // The first Tab reaches the text field, the second the picker.
    scene.press(Qt::Key_Tab);
    ASSERT_EQ(scene.focused(), scene.find(QStringLiteral("picker")));
    scene.press(Qt::Key_Escape);
    EXPECT_EQ(flow->property("leaves").toInt(), 2);
}

TEST(LeaveOnEscapeTest, AFlowThatFocusedAFieldKeepsItAndStillLeavesByEscape)
{
    test::KeyboardScene scene;
    QByteArray content = flowContent;
    // The replacement works on exact text: if the property line in the shared snippet changes,
    // nothing is replaced and the field is no longer focused.
    content.replace("property bool withField: false", "property bool withField: true");
    ASSERT_TRUE(scene.load("import Sorvantik.Keyboard", content));
    scene.frame();
    QQuickItem* field = scene.find(QStringLiteral("field"));
    // The flow activates its focus scope, and the active focus lands on the inner field that had
    // asked for it.
    EXPECT_EQ(scene.focused(), field);

    // The text field does not take Escape, so the event travels up to the flow, which emits
    // leave() without moving the focus.
    scene.press(Qt::Key_Escape);
    EXPECT_EQ(scene.item()->property("leaves").toInt(), 1);
    EXPECT_EQ(scene.focused(), field);
}

// A flow made out of the window (its making draws no frame) may still be out when its first frame
// is drawn: it takes the focus after the first frame that shows it.
TEST(LeaveOnEscapeTest, AFlowMadeOutOfTheWindowTakesTheFocusOnceItIsIn)
{
    test::KeyboardScene scene;
    ASSERT_TRUE(scene.load("import Sorvantik.Keyboard\nimport Sorvantik.Utils",
                           "Item {\n    anchors.fill: parent\n    Offstage {\n        LeaveOnEscape {\n"
                           "            objectName: \"flow\"; width: 100; height: 100\n"
                           "            property int leaves: 0\n            onLeave: leaves = leaves + 1\n"
                           "        }\n    }\n}\n"));
    QQuickItem* flow = scene.item()->findChild<QQuickItem*>(QStringLiteral("flow"));
    ASSERT_NE(flow, nullptr);
    // The first attempt finds no window, so the flow only starts to wait; the two checks below
    // confirm that state.
    scene.frame();
    EXPECT_EQ(flow->window(), nullptr);
    EXPECT_FALSE(flow->hasActiveFocus());

    // Entering the window triggers the waiting connection, which schedules a new attempt for after
    // the next frame. That is why one more frame is needed before the focus check.
    flow->setParentItem(scene.item());
    scene.frame();
    EXPECT_TRUE(flow->hasActiveFocus());
    scene.press(Qt::Key_Escape);
    EXPECT_EQ(flow->property("leaves").toInt(), 1);
}

// Opens the real dialog, compares the group titles in order, counts the key caps and closes it by
// its button. A new group or row in the catalogue changes the expected titles or numbers here.
TEST(KeyboardShortcutsDialogTest, ShowsTheSixGroupsAndClosesWithSchliessen)
{
    test::KeyboardScene scene(QSize(900, 700));
    ASSERT_TRUE(scene.load("", "Item { objectName: \"page\" }"));
    bool closed = false;
    // The lambda captures nothing and takes parameters instead: they are copied into the coroutine
    // frame, while captures would vanish with the temporary lambda at the first suspension.
    auto shown = [](QObject* context, bool* done) -> QCoro::Task<void> {
        co_await showKeyboardShortcuts(context);
        *done = true;
    }(scene.item(), &closed);
    scene.frame();
    QQuickItem* reference = scene.find(QStringLiteral("keyboardShortcutsReference"));
    ASSERT_NE(reference, nullptr);
    QStringList titles;
    int keyCaps = 0;
    // A std::function, because the walk calls itself for the children and a plain auto lambda
    // could not name itself.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == QStringLiteral("shortcutGroupTitle")) {
            titles.append(item->property("text").toString());
        }
        // There is one cap per row, not per key: the row with Backspace and Delete counts once.
        // The six groups add up to 19.
        keyCaps += item->objectName() == QStringLiteral("shortcutKeyCap") ? 1 : 0;
        for (QQuickItem* child : item->childItems()) {
            walk(child);
        }
    };
    walk(reference);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Überall"), QStringLiteral("Raster"), QStringLiteral("Notenmatrix"),
                                   QStringLiteral("Schnellbewerten"), QStringLiteral("Gewichtung"),
                                   QStringLiteral("Vollbild-Flows")}));
    // The grid group lists the timetable's F5 as its eighth row.
    EXPECT_EQ(keyCaps, 3 + 8 + 2 + 3 + 2 + 1);
    QQuickItem* close = scene.find(QStringLiteral("keyboardShortcutsClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->property("text").toString(), QStringLiteral("Schließen"));
    test::click(close);
    // Closing may take several frames; the limit of 20 makes a dialog that never closes fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 20 && !closed; ++i) {
        scene.frame();
    }
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace sorvantik
