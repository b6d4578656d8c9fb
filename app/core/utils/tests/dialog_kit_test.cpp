/*
 * Tests the dialog kit from its plain decisions up to dialogs in a real window. The first tests
 * check the arrangement of actions, the frame's size and drag rules, the order of deletion and the
 * shared busy state without opening a dialog. The window tests start a dialog as a coroutine, let
 * collect() write its outcome into an Ended record, wait for the focus to settle, act with keys or
 * clicks, and wait for the record. Gate stops an action halfway, so that the state during its run
 * can be checked. Records and gates are reached by pointer or reference and must outlive the
 * running task.
 */
#include "app/core/utils/dialogs/dialog_actions_arrangement.h"
#include "app/core/utils/dialogs/dialog_auto_fokus.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/dialogs/dialog_scope.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QAction>
#include <QCoroSignal>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

void qml_register_types_Sorvantik_Utils();

namespace sorvantik {
namespace {

// Naming the registration function here makes the linker bring in the kit's QML types; the address
// itself is not called.
[[maybe_unused]] const auto linkUtilsTypes = &qml_register_types_Sorvantik_Utils;

// How long a wait for something that must happen may take at most. The waits end as soon as their
// condition holds; the margin is for views under a sanitizer on a busy machine, where the first frames
// and queued resumptions can take seconds.
constexpr int kPatienceMs = 30000;

// Holds an action until the test opens it (or fails it).
class Gate
{
public:
    // Suspends until the signal comes and looks at m_fails after that, so one gate can end either
    // normally or with an exception.
    QCoro::Task<void> pass()
    {
        auto opened = qCoro(&m_signal, &QAction::triggered);
        co_await opened;
        if (m_fails) {
            throw std::runtime_error("Schreiben fehlgeschlagen");
        }
    }
    // A trigger that nobody awaits is lost, so pass() must already be suspended when this is
    // called. The flag is set before the trigger because the resumed coroutine reads it.
    void open(bool fails = false)
    {
        m_fails = fails;
        m_signal.trigger();
    }

private:
    // A public signal: QCoro passes a private signal\'s tag argument as a null reference.
    QAction m_signal;
    bool m_fails = false;
};

// The value a task ends with, or its failure's text, once it has ended.
template<typename T>
struct Ended
{
    // When T is itself an optional, as for dialogs with a free result, the outer level means that
    // the task has ended and the inner one that the dialog closed with a value.
    std::optional<T> value;
    std::optional<std::string> failure;
    bool done() const { return value.has_value() || failure.has_value(); }
};

// Awaits the task and stores either its value or the text of its exception, so a failure becomes
// something a test can compare. The task is moved into the coroutine and lives there; ended is a
// plain pointer and must stay valid until the coroutine finishes. Callers keep the returned task
// in a local for the same time.
template<typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, Ended<T>* ended)
{
    try {
        ended->value = co_await task;
    } catch (const std::exception& error) {
        ended->failure = error.what();
    }
}

TEST(DialogActionsLayoutTest, TheDestructiveActionGetsALineOfItsOwnOnlyAboveSeveralActions)
{
    struct Case
    {
        int actions;
        bool destructive;
        bool ownRow;
        DialogActionsLayout expected;
    };
    // The separate line needs all three: a destructive action, at least two regular ones and
    // ownRow. With one action, or with ownRow off, the destructive action stands beside the
    // others; without a destructive action the other two values make no difference.
    const Case cases[] = {
        {2, false, true, DialogActionsLayout::actionsOnly},     {0, false, false, DialogActionsLayout::actionsOnly},
        {2, true, true, DialogActionsLayout::destructiveAbove}, {1, true, true, DialogActionsLayout::sideBySide},
        {2, true, false, DialogActionsLayout::sideBySide},      {0, true, true, DialogActionsLayout::sideBySide},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogActionsLayout(c.actions, c.destructive, c.ownRow), c.expected)
            << c.actions << " Aktionen, destruktiv " << c.destructive << ", eigene Zeile " << c.ownRow;
    }
}

TEST(DialogFrameModelTest, FormAndWidthFollowTheWindow)
{
    struct Case
    {
        double window;
        bool forceFixedWidth;
        // The width the content asks for by itself.
        double contentImplicit;
        bool compact;
        double width;
    };
    // A sheet ignores the width of its content: 599 less 48 gives 551, although the content asks
    // for 100. A dialog takes 450 when its width is fixed, otherwise the content's width up to
    // that limit: 200 stays 200 and 900 becomes 450.
    const Case cases[] = {
        {599, true, 100, true, 551},     // a sheet spans the window inside its padding
        {600, true, 100, false, 450},    // from 600 a dialog of fixed width
        {600, false, 200, false, 200},   // short content, width not fixed: narrower
        {1200, false, 900, false, 450},  // never wider than desktopMaxWidth
        {600, true, 900, false, 450},
    };
    for (const Case& c : cases) {
        DialogDescription description;
        description.options.forceFixedWidth = c.forceFixedWidth;
        const DialogFrameModel model(description, c.window);
        EXPECT_EQ(model.compact(), c.compact) << c.window;
        EXPECT_DOUBLE_EQ(model.contentWidth(c.contentImplicit, c.window), c.width) << c.window;
    }
    // With barrierDismissible off even 300 does not dismiss, while by default 120 is enough and 60
    // is not.
    DialogDescription fixed;
    fixed.options.barrierDismissible = false;
    EXPECT_FALSE(DialogFrameModel(fixed, 400).dragDismisses(300, 400));
    EXPECT_TRUE(DialogFrameModel(DialogDescription{}, 400).dragDismisses(120, 400));
    EXPECT_FALSE(DialogFrameModel(DialogDescription{}, 400).dragDismisses(60, 400));
}

TEST(DialogFrameModelTest, OwnedObjectsAreDeletedInListOrderExactlyOnceAndTheBusyScopeLast)
{
    QStringList deleted;
    DialogDescription description;
    QPointer<QObject> alreadyGone;
    for (const QString& name : {QStringLiteral("Textfeld"), QStringLiteral("Fokus"), QStringLiteral("Wert")}) {
        auto* object = new QObject;
        // Each deletion adds a name, so the list shows the order and would show a second deletion
        // as well. The name is captured by value because the loop variable changes; the list is
        // captured by reference and is declared first so that it outlives the objects.
        QObject::connect(object, &QObject::destroyed, [&deleted, name] { deleted.append(name); });
        description.options.disposeOnClose.push_back(object);
    }
    auto* early = new QObject;
    alreadyGone = early;
    description.options.disposeOnClose.push_back(early);
    {
        // The model lives in a block of its own, so that its scope is deleted, and \"busy\"
        // recorded, before the list is compared.
        DialogFrameModel model(description, 800);
        QObject::connect(model.scope(), &QObject::destroyed, [&deleted] { deleted.append(QStringLiteral("busy")); });
        delete early;  // something else deleted it first: not deleted twice
        model.close(true);
        // The second call must find nothing left to delete, and the result stays readable after
        // both.
        model.closed();
        model.closed();
        EXPECT_EQ(model.result(), QVariant(true));
    }
    EXPECT_EQ(deleted, QStringList({"Textfeld", "Fokus", "Wert", "busy"}));
}

// The busy value as buttons inside a dialog see it, without QML.
TEST(DialogGuardedTest, OneRunningActionDisablesEveryGuardedButtonUntilItEndsAlsoWhenItFails)
{
    // A view that imports the kit, so its QML types are registered.
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nimport Sorvantik.Utils\nItem {}\n")));
    // The scope is attached to body alone. One item is its child and the other its grandchild, so
    // finding the scope from them means going up through the parents, past an item that has none
    // of its own.
    auto* body = new QQuickItem(qml.root());
    auto* first = new QQuickItem(body);
    auto* second = new QQuickItem(new QQuickItem(body));
    DialogScope scope;
    qobject_cast<DialogScopeAttached*>(qmlAttachedPropertiesObject<DialogScope>(body, true))->setScope(&scope);
    auto* secondSees = qobject_cast<DialogScopeAttached*>(qmlAttachedPropertiesObject<DialogScope>(second, true));
    ASSERT_EQ(DialogScope::of(first), &scope);
    ASSERT_EQ(DialogScope::of(second), &scope);

    // The failing run comes second and uses the same scope, so it can start just because the first
    // run released it.
    for (const bool fails : {false, true}) {
        Gate gate;
        DialogHelper::Action pressed = DialogHelper::guarded(first, [&gate] { return gate.pass(); });
        ASSERT_TRUE(pressed);
        Ended<bool> ended;
        // The action is passed as a parameter and not captured: a coroutine keeps its parameters
        // in its own frame, whereas captures belong to the lambda object, a temporary that is gone
        // once this statement ends. The wrapper returns a bool because Ended needs a value to
        // store.
        auto running = collect<bool>(
            [](DialogHelper::Action action) -> QCoro::Task<bool> {
                co_await action();
                co_return true;
            }(pressed),
            &ended);
        // The coroutine has run up to the closed gate by now, so the busy state is visible without
        // waiting.
        EXPECT_TRUE(scope.busy());
        EXPECT_FALSE(secondSees->canAct());
        // While the scope is busy guarded() returns an empty action, also for the button that
        // started the running one.
        EXPECT_FALSE(DialogHelper::guarded(first, [] { return QCoro::Task<void>(); }));
        EXPECT_FALSE(DialogHelper::guarded(second, [] { return QCoro::Task<void>(); }));

        gate.open(fails);
        ASSERT_TRUE(test::waitUntil([&] { return ended.done(); }, kPatienceMs));
        // The exception reaches the caller through the guard, and the scope is free again in both
        // cases.
        EXPECT_EQ(ended.failure.has_value(), fails);
        EXPECT_FALSE(scope.busy());
        EXPECT_TRUE(secondSees->canAct());
        EXPECT_TRUE(DialogHelper::guarded(second, [] { return QCoro::Task<void>(); }));
    }

    // Outside any dialog the action itself runs.
    QQuickItem outside;
    // A count of exactly one shows that guarded() does not run the action itself; the call of
    // plain() does.
    int runs = 0;
    DialogHelper::Action plain = DialogHelper::guarded(&outside, [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    ASSERT_TRUE(plain);
    test::waitFor(plain());
    EXPECT_EQ(runs, 1);
}

// The kit as the teacher meets it: dialogs over a real window, driven by keys and clicks.
class DialogKitViewTest : public ::testing::Test
{
protected:
    // Each show() puts a new window in place of the one before, so a test can go through several
    // widths.
    std::unique_ptr<test::QmlView> qml;
    QTemporaryDir files;

    void show(int width, int height = 700)
    {
        qml = std::make_unique<test::QmlView>(QSize(width, height));
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nItem { objectName: \"page\" }\n")));
    }
    QQuickItem* page() const { return qml->root(); }
    // Looks once and gives null when no item has that object name; shown() is the variant that
    // waits.
    QQuickItem* find(const char* name) { return qml->findInWindow(QString::fromLatin1(name)); }
    // The item once it is shown and laid out; null when it never is.
    QQuickItem* shown(const char* name)
    {
        QQuickItem* found = nullptr;
        const bool visible = test::waitUntil(
            [&] {
                found = find(name);
                return found != nullptr && found->isVisible() && found->width() > 0;
            },
            kPatienceMs);
        return visible ? found : nullptr;
    }
    QQuickItem* focused() const { return qml->view().activeFocusItem(); }
    // Waits until an item inside the dialog's body has the focus, not the body itself. Gives false
    // when the dialog does not appear or nothing in it takes the focus in time. Tests call this
    // before sending keys, which would otherwise go to the page.
    bool firstFocusSettled()
    {
        auto* body = qobject_cast<DialogAutoFokus*>(shown("dialogBody"));
        if (body == nullptr) {
            return false;
        }
        const bool settled = test::waitUntil(
            [&] { return focused() != nullptr && focused() != body && body->isAncestorOf(focused()); }, kPatienceMs);
        // The focus is placed as the dialog opens; one frame lays it out.
        qml->render();
        return settled;
    }
    void key(int code) { test::key(qml->view(), code); }
    // The point near the window's corner lies outside a centred dialog.
    void tapOutside() { QTest::mouseClick(&qml->view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); }
    // Failure messages print these as numbers: confirm is 0 and tapOutside is 3.
    enum class CloseWay { confirm, cancel, escape, tapOutside };
    // Closes the open confirm dialog one way.
    void closeBy(CloseWay way)
    {
        switch (way) {
        case CloseWay::confirm:
            test::click(find("dialogConfirm"));
            break;
        case CloseWay::cancel:
            test::click(find("dialogCancel"));
            break;
        case CloseWay::escape:
            key(Qt::Key_Escape);
            break;
        case CloseWay::tapOutside:
            tapOutside();
            break;
        }
    }
    // Writes QML text into the temporary directory and returns its URL, for use as a dialog's
    // content or actions. The file is closed when the function returns, so the text is on disk
    // before a dialog loads it. The parameter hides the fixture's window of the same name here.
    QUrl file(const QString& name, const QByteArray& qml)
    {
        QFile out(files.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(qml);
        return QUrl::fromLocalFile(out.fileName());
    }
    template<typename T>
    bool waitEnded(const Ended<T>& ended)
    {
        return test::waitUntil([&] { return ended.done(); }, kPatienceMs);
    }
    // A body that still exists but is hidden counts as gone, unlike the progress overlay, which
    // must have left the window.
    bool frameGone()
    {
        return test::waitUntil(
            [&] {
                QQuickItem* frame = find("dialogBody");
                return frame == nullptr || !frame->isVisible();
            },
            kPatienceMs);
    }
    bool overlayGone()
    {
        return test::waitUntil([&] { return find("progressOverlay") == nullptr; }, kPatienceMs);
    }
};

TEST_F(DialogKitViewTest, ADestructiveConfirmFocusesCancelSoEnterGivesFalse)
{
    show(800);
    Ended<bool> ended;
    ConfirmDialogOptions options;
    options.isDestructive = true;
    auto running = collect(DialogHelper::showConfirmDialog(page(), QStringLiteral("Klasse löschen?"),
                                                           QStringLiteral("Die Klasse wird gelöscht."),
                                                           QStringLiteral("Klasse löschen"), options),
                           &ended);
    // If the dialog could not open, the text of its failure is added to the message.
    ASSERT_TRUE(firstFocusSettled()) << ended.failure.value_or("");
    EXPECT_EQ(focused()->objectName(), QStringLiteral("dialogCancel"));
    EXPECT_EQ(find("dialogTitle")->property("text").toString(), QStringLiteral("Klasse löschen?"));
    EXPECT_EQ(find("dialogCancel")->property("text").toString(), QStringLiteral("Abbrechen"));
    EXPECT_TRUE(find("Dialog-destruktiver-Slot")->isAncestorOf(find("dialogConfirm")));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitEnded(ended));
    // An empty optional is not equal to false, so this also shows that the dialog ended with a
    // value and not with an exception.
    EXPECT_EQ(ended.value, false);
    EXPECT_TRUE(frameGone());
}

TEST_F(DialogKitViewTest, AConfirmGivesTrueOnlyForItsConfirmButton)
{
    show(800);
    using Way = CloseWay;
    for (const auto& [way, expected] : {std::pair{Way::confirm, true}, std::pair{Way::cancel, false},
                                        std::pair{Way::escape, false}, std::pair{Way::tapOutside, false}}) {
        Ended<bool> ended;
        auto running = collect(DialogHelper::showConfirmDialog(page(), QStringLiteral("Notensystem ändern?"),
                                                               QStringLiteral("Sicher?"), QStringLiteral("Ändern")),
                               &ended);
        ASSERT_TRUE(firstFocusSettled());
        // Without fields the first regular action has the focus.
        EXPECT_EQ(focused()->objectName(), QStringLiteral("dialogCancel"));
        closeBy(way);
        ASSERT_TRUE(waitEnded(ended));
        EXPECT_EQ(ended.value, expected) << int(way);
        // The next dialog opens in the same window and uses the same object names, so the old one
        // must be gone before anything is looked up again.
        ASSERT_TRUE(frameGone());
        qml->render();
    }
}

TEST_F(DialogKitViewTest, ABlockingNoticeIgnoresEscapeAndTapsOutsideAndItsButtonClosesIt)
{
    show(800);
    Ended<bool> ended;
    // Turns a task without a value into one that collect() can record. The context comes in as a
    // parameter, so it stays in the coroutine's frame.
    auto noticed = [](QObject* context) -> QCoro::Task<bool> {
        co_await DialogHelper::showBlockingNotice(context, QStringLiteral("Hinweis"), QStringLiteral("Bitte lesen."));
        co_return true;
    };
    auto running = collect(noticed(page()), &ended);
    ASSERT_TRUE(firstFocusSettled());
    // The notice's button goes by the same object name as the confirm button of a confirm dialog.
    EXPECT_EQ(find("dialogConfirm")->property("text").toString(), QStringLiteral("Verstanden"));
    key(Qt::Key_Escape);
    tapOutside();
    // Two frames pass before the check, so that a close set off by Escape or the click would have
    // had time to show.
    qml->render();
    qml->render();
    EXPECT_FALSE(ended.done());
    EXPECT_TRUE(find("dialogBody")->isVisible());
    key(Qt::Key_Return);  // the button has the focus
    ASSERT_TRUE(waitEnded(ended));
    EXPECT_TRUE(frameGone());
}

TEST_F(DialogKitViewTest, BelowSixHundredPixelsASheetFromSixHundredACentredDialog)
{
    // The two widths lie on either side of the limit: 599 still gives a sheet, 600 already a
    // dialog.
    for (const auto& [width, sheet] : {std::pair{599, true}, std::pair{600, false}}) {
        show(width);
        Ended<bool> ended;
        auto running = collect(DialogHelper::showConfirmDialog(page(), QStringLiteral("Titel"), QStringLiteral("Text"),
                                                               QStringLiteral("OK")),
                               &ended);
        QQuickItem* body = shown("dialogBody");
        ASSERT_NE(body, nullptr);
        qml->render();
        EXPECT_EQ(find("dialogDragHandle")->isVisible(), sheet) << width;
        // A sheet is as wide as the window and ends at its lower edge, at 700, the default height
        // of show(). Comparing with the flag checks both directions: the dialog must do neither.
        EXPECT_EQ(body->width() == width, sheet) << width << " " << body->width();
        const QPointF bottom = body->mapToScene(QPointF(0, body->height()));
        EXPECT_EQ(qRound(bottom.y()) == 700, sheet) << width << " " << bottom.y();
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitEnded(ended));
        EXPECT_EQ(ended.value, false);
        // Drops this window before the next width opens its own.
        qml.reset();
    }
}

TEST_F(DialogKitViewTest, ASheetPutsTheDestructiveActionAboveSeveralActionsAndBesideOne)
{
    const QUrl content = file(QStringLiteral("Content.qml"), R"(
import QtQuick
import Sorvantik.Utils
Item { property DialogFrameModel dialog; property var model; implicitWidth: 100; implicitHeight: 40 }
)");
    // The buttons close with 1, 2 and 3, so the result tells which one was pressed.
    const QUrl two = file(QStringLiteral("Two.qml"), R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
DialogActionsRow {
    id: row
    actions: [ Button { objectName: "regular"; text: "Nein"; onClicked: row.dialog.close(1) },
               Button { text: "Ja"; onClicked: row.dialog.close(2) } ]
    destructive: DestructiveTextButton { objectName: "destroy"; label: "Löschen"; onClicked: row.dialog.close(3) }
}
)");
    // The same row with one regular action less; nothing else differs, so the number of actions
    // alone decides the arrangement.
    const QUrl one = file(QStringLiteral("One.qml"), R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
DialogActionsRow {
    id: row
    actions: [ Button { objectName: "regular"; text: "Nein"; onClicked: row.dialog.close(1) } ]
    destructive: DestructiveTextButton { objectName: "destroy"; label: "Löschen"; onClicked: row.dialog.close(3) }
}
)");
    show(400);
    for (const auto& [actions, above] : {std::pair{two, true}, std::pair{one, false}}) {
        QStringList deleted;
        DialogDescription description;
        description.title = QStringLiteral("Objekt");
        description.content = content;
        description.actions = actions;
        for (const QString& name : {QStringLiteral("eins"), QStringLiteral("zwei")}) {
            auto* object = new QObject;
            QObject::connect(object, &QObject::destroyed, [&deleted, name] { deleted.append(name); });
            description.options.disposeOnClose.push_back(object);
        }
        Ended<std::optional<QVariant>> ended;
        auto running = collect(DialogHelper::showResponsiveDialog(page(), std::move(description)), &ended);
        ASSERT_TRUE(firstFocusSettled());
        // The first regular action gets the focus, not the destructive one, although that stands
        // further left.
        EXPECT_EQ(focused()->objectName(), QStringLiteral("regular"));
        const QQuickItem* destroy = find("destroy");
        const QQuickItem* regular = find("regular");
        // The buttons have different parents, so their positions are compared in scene
        // coordinates.
        const double destroyY = destroy->mapToScene(QPointF(0, 0)).y();
        const double regularY = regular->mapToScene(QPointF(0, 0)).y();
        if (above) {
            // The lower edge of the destructive button lies above the upper edge of the regular
            // one, with one pixel allowed for rounding.
            EXPECT_LT(destroyY + destroy->height(), regularY + 1);
            // Measures the item two levels above the button; half of the 400 pixel window is 200.
            const double middle = regular->parentItem()->parentItem()->mapToScene(QPointF(0, 0)).x()
                                  + regular->parentItem()->parentItem()->width() / 2;
            EXPECT_NEAR(middle, 200, 1);  // centred on the sheet
        } else {
            // On a shared line the centres are compared, because the two kinds of button may
            // differ in height.
            EXPECT_NEAR(destroyY + destroy->height() / 2, regularY + regular->height() / 2, 1);
        }
        EXPECT_LT(destroy->mapToScene(QPointF(0, 0)).x(), regular->mapToScene(QPointF(0, 0)).x());
        test::click(find("destroy"));
        ASSERT_TRUE(waitEnded(ended));
        ASSERT_TRUE(ended.value.has_value());
        EXPECT_EQ(*ended.value, QVariant(3));
        // The objects may be deleted after the task has ended, so this waits for them. It also
        // lets both callbacks write to the list before it goes out of scope at the end of this
        // round.
        ASSERT_TRUE(test::waitUntil([&] { return deleted.size() == 2; }, kPatienceMs));
        EXPECT_EQ(deleted, QStringList({"eins", "zwei"}));
        qml->render();
    }
}

TEST_F(DialogKitViewTest, ADialogOfFreeWidthWithShortContentIsNarrowerThanItsMaximum)
{
    const QUrl content = file(QStringLiteral("Short.qml"), R"(
import QtQuick
import Sorvantik.Utils
Rectangle { objectName: "short"; property DialogFrameModel dialog; property var model; implicitWidth: 180; implicitHeight: 30 }
)");
    show(1000);
    DialogDescription description;
    description.title = QStringLiteral("Kurz");
    description.content = content;
    description.options.forceFixedWidth = false;
    Ended<std::optional<QVariant>> ended;
    auto running = collect(DialogHelper::showResponsiveDialog(page(), std::move(description)), &ended);
    QQuickItem* body = shown("dialogBody");
    ASSERT_NE(body, nullptr);
    qml->render();
    // The content's own 180 sets the width, although a window of 1000 has room for the full 450.
    EXPECT_DOUBLE_EQ(find("dialogContentScroller")->width(), 180);
    EXPECT_LT(body->width(), 450);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitEnded(ended));
    // The task has ended with a value, and that value is empty: Escape closes the dialog without a
    // result.
    EXPECT_FALSE(ended.value->has_value());
}

TEST_F(DialogKitViewTest, TheProgressOverlayShowsWhileTheActionRunsAndNeverStaysBehind)
{
    show(800);
    Gate gate;
    Ended<int> ended;
    auto running = collect(DialogHelper::runWithProgress<int>(
                               page(),
                               [&gate]() -> QCoro::Task<int> {
                                   // The gate keeps the action unfinished, so the overlay can be
                                   // looked at before 7 is returned.
                                   co_await gate.pass();
                                   co_return 7;
                               },
                               QStringLiteral("Klasse wird gelöscht…")),
                           &ended);
    ASSERT_NE(shown("progressOverlay"), nullptr);
    EXPECT_EQ(find("progressMessage")->property("text").toString(), QStringLiteral("Klasse wird gelöscht…"));
    // Neither Escape nor a click may take the overlay away while the action runs; it goes after
    // the gate opens.
    key(Qt::Key_Escape);
    tapOutside();
    qml->render();
    EXPECT_TRUE(find("progressOverlay")->isVisible());
    gate.open();
    ASSERT_TRUE(waitEnded(ended));
    EXPECT_EQ(ended.value, 7);
    EXPECT_TRUE(overlayGone());

    // Through the port, with an action that fails at once.
    DialogKit kit;
    Ended<bool> failed;
    auto failing = [](IDialogHelper& port, QObject* context) -> QCoro::Task<bool> {
        // This lambda has no co_await or co_return, so it is an ordinary function that throws
        // during the call, before there is a task to await. The exception must still reach the
        // caller, and no overlay may stay.
        co_await port.runWithProgress(
            context, []() -> QCoro::Task<void> { throw std::runtime_error("sofort kaputt"); }, std::nullopt);
        co_return true;
    };
    auto runningFailing = collect(failing(kit, page()), &failed);
    ASSERT_TRUE(waitEnded(failed));
    EXPECT_EQ(failed.failure, std::string("sofort kaputt"));
    EXPECT_TRUE(overlayGone());
}

// Closing a dialog, however it closes, gives the keyboard focus back to what held it before, so
// keys such as Escape reach the page again; when that item went while the dialog was open, the
// nearest of its former ancestors still shown takes it.
TEST_F(DialogKitViewTest, TheFocusGoesBackToThePageWhenTheDialogCloses)
{
    qml = std::make_unique<test::QmlView>(QSize(800, 700));
    // The tile does not handle Escape, so the key goes on to its parent, the list, which counts it
    // on the page. The count therefore shows that the focus is back at the tile or at the list.
    ASSERT_TRUE(qml->load(QByteArray(R"(
import QtQuick
Item {
    id: page
    property int escapes: 0
    Item {
        objectName: "list"
        anchors.fill: parent
        Keys.onEscapePressed: page.escapes++
        Item { objectName: "tile"; width: 100; height: 40; activeFocusOnTab: true }
    }
}
)")));
    // An item has active focus in a window that has the keyboard focus, so the test waits for the
    // window to become active first.
    qml->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    // The round that deletes the tile must be the last, since all rounds share one page and the
    // tile is not made again.
    for (const auto& [way, tileGone] :
         {std::pair{CloseWay::confirm, false}, std::pair{CloseWay::cancel, false}, std::pair{CloseWay::escape, false},
          std::pair{CloseWay::tapOutside, false}, std::pair{CloseWay::confirm, true}}) {
        SCOPED_TRACE(int(way));
        QQuickItem* tile = find("tile");
        tile->forceActiveFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(tile->hasActiveFocus());
        Ended<bool> ended;
        auto running =
            collect(DialogHelper::showConfirmDialog(page(), QStringLiteral("Schüler löschen?"),
                                                    QStringLiteral("Anna wird gelöscht."), QStringLiteral("Löschen")),
                    &ended);
        ASSERT_TRUE(firstFocusSettled());
        if (tileGone) {
            // Removes the item that held the focus while the dialog is open. Its parent, the list,
            // is the nearest ancestor left and is expected to take over.
            delete tile;
        }
        closeBy(way);
        ASSERT_TRUE(waitEnded(ended));
        ASSERT_TRUE(frameGone());
        const QQuickItem* expected = tileGone ? find("list") : find("tile");
        EXPECT_EQ(focused(), expected);
        // The page keeps its count through all rounds, so the check compares with the value just
        // before. It is read after the dialog has closed, which leaves out an Escape that closed
        // the dialog.
        const int before = page()->property("escapes").toInt();
        key(Qt::Key_Escape);
        EXPECT_EQ(page()->property("escapes").toInt(), before + 1);
    }
}

// The dialog's first field has the focus as the dialog opens: what is typed at once lands there.
TEST_F(DialogKitViewTest, AKeyTypedRightAfterOpeningLandsInTheFirstField)
{
    // The label comes first but takes no typing, so the focus has to pass over it to the first
    // text field.
    const QUrl content = file(QStringLiteral("Fields.qml"), R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
Column {
    property DialogFrameModel dialog
    property var model
    Label { text: "Name der Klasse" }
    TextField { objectName: "firstField"; width: 200 }
    TextField { objectName: "secondField"; width: 200 }
}
)");
    show(800);
    qml->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    DialogDescription description;
    description.title = QStringLiteral("Neue Klasse");
    description.content = content;
    Ended<std::optional<QVariant>> ended;
    auto running = collect(DialogHelper::showResponsiveDialog(page(), std::move(description)), &ended);
    // There is deliberately no wait between opening and typing: a focus set later, for example
    // with the first frame, would lose these characters.
    QTest::keyClick(&qml->view(), '5');
    QTest::keyClick(&qml->view(), 'a');
    QQuickItem* field = find("firstField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("5a"));
    EXPECT_TRUE(field->hasActiveFocus());
    qml->render();
    EXPECT_TRUE(field->hasActiveFocus());  // the first frame leaves it there
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitEnded(ended));
}

// Enter in the last field presses the main action; in an earlier field it stays with the field
// (here: on to the next one), and a main action that cannot be pressed now is not pressed.
TEST_F(DialogKitViewTest, EnterInTheLastFieldPressesTheMainAction)
{
    // The check box after the second text field shows that the last field means the last one for
    // text, not the last control. The first field handles Enter itself by moving the focus on.
    const QUrl content = file(QStringLiteral("Form.qml"), R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
Column {
    property DialogFrameModel dialog
    property var model
    TextField { id: first; objectName: "firstField"; width: 200; onAccepted: second.forceActiveFocus() }
    TextField { id: second; objectName: "lastField"; width: 200 }
    CheckBox { text: "Auch im Halbjahr" }
}
)");
    // The highlighted button is the main action and closes with 1, the other with 0, so the result
    // shows which was pressed.
    const QUrl actions = file(QStringLiteral("Actions.qml"), R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Utils
DialogActionsRow {
    id: row
    actions: [ Button { text: "Abbrechen"; onClicked: row.dialog.close(0) },
               Button { objectName: "save"; highlighted: true; text: "Speichern"; onClicked: row.dialog.close(1) } ]
}
)");
    show(800);
    qml->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    for (const bool saveEnabled : {false, true}) {
        SCOPED_TRACE(saveEnabled);
        DialogDescription description;
        description.title = QStringLiteral("Neue Klasse");
        description.content = content;
        description.actions = actions;
        Ended<std::optional<QVariant>> ended;
        auto running = collect(DialogHelper::showResponsiveDialog(page(), std::move(description)), &ended);
        ASSERT_TRUE(firstFocusSettled());
        // The button exists once the dialog has opened, so it is switched here and not in the
        // description.
        find("save")->setEnabled(saveEnabled);
        ASSERT_TRUE(find("firstField")->hasActiveFocus());
        // Return in the first field moves to the next one and must not close the dialog, even when
        // saving is enabled.
        key(Qt::Key_Return);
        EXPECT_TRUE(find("lastField")->hasActiveFocus());
        EXPECT_FALSE(ended.done());
        // This is the Enter key of the number pad, while the step before used Return; both must
        // work.
        key(Qt::Key_Enter);
        if (saveEnabled) {
            ASSERT_TRUE(waitEnded(ended));
            ASSERT_TRUE(ended.value.has_value());
            EXPECT_EQ(*ended.value, QVariant(1));
        } else {
            // Lets a frame pass, so that a wrongly accepted press could show, and then closes with
            // Escape to leave no dialog open for the next round.
            qml->render();
            EXPECT_FALSE(ended.done());
            key(Qt::Key_Escape);
            ASSERT_TRUE(waitEnded(ended));
        }
        ASSERT_TRUE(frameGone());
    }
}

}  // namespace
}  // namespace sorvantik
