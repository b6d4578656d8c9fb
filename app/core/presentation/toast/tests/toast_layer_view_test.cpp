/*
 * Checks the toast layer in a live QML view, from a request raised on the process-wide controller
 * to the pill, its text and its action button. The fixture loads an 800 by 600 scene that includes
 * a modal dialog, and swaps in a hold timer fired by hand, so a hold ends exactly when a test
 * wants it to. Tests call load() before they touch the model or the timer, and the shared
 * controller is emptied after each one.
 */
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/presentation/toast/toast_layer_model.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

// Qt generates these registration functions at global scope, so they are declared outside the
// namespace; declared inside it, they would name different functions that have no definition.
void qml_register_types_Sorvantik_Toast();
void qml_register_types_Sorvantik_Utils();

namespace sorvantik {
namespace {

// Taking the address makes this program refer to the generated symbols, so the linker keeps
// registration code that it could otherwise drop from a static library.
[[maybe_unused]] const auto linkToastTypes = &qml_register_types_Sorvantik_Toast;
[[maybe_unused]] const auto linkUtilsTypes = &qml_register_types_Sorvantik_Utils;

// Fires only when the test says so.
class ManualHoldTimer final : public ToastHoldTimer
{
public:
    // Schedules nothing: the delay is noted for the test to compare, and the callback waits for
    // fire(), replacing one still pending.
    void start(int milliseconds, std::function<void()> fired) override
    {
        started = milliseconds;
        m_fired = std::move(fired);
    }
    void cancel() override { m_fired = nullptr; }
    void fire()
    {
        // The slot is emptied before the call, so a callback that starts the timer again keeps its
        // new entry, and a second fire() without a new start does nothing.
        if (auto fired = std::exchange(m_fired, nullptr)) {
            fired();
        }
    }
    // cancel() leaves this as it is, so 0 means that start() has not been called on this timer.
    int started = 0;

private:
    std::function<void()> m_fired;
};

const QByteArray layerWithDialog = R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Toast
ToastLayer {
    property int dialogClicks: 0
    Dialog {
        objectName: "dialog"
        modal: true
        x: 0; y: 0; width: 800; height: 600
        padding: 0
        contentItem: MouseArea { onClicked: dialogClicks++ }
    }
}
)";

// The layer over the process-wide controller, which each test leaves empty.
class ToastLayerViewTest : public ::testing::Test
{
protected:
    test::QmlView qml{QSize(800, 600)};
    ToastController& controller = ToastController::instance();
    // Not owned: the model takes the timer over in load(). Null until then.
    ManualHoldTimer* timer = nullptr;

    void TearDown() override
    {
        // withdrawAll() leaves a one-shot toast in place, so dismiss() has to follow it; with the
        // sticky list already empty, nothing comes back.
        controller.withdrawAll();
        controller.dismiss();
    }
    bool load()
    {
        if (!qml.load(layerWithDialog)) {
            return false;
        }
        auto owned = std::make_unique<ManualHoldTimer>();
        timer = owned.get();
        model()->setHoldTimer(std::move(owned));
        return true;
    }
    ToastLayerModel* model() const
    {
        return qml.root()->findChild<ToastLayerModel*>(QStringLiteral("toastLayerModel"));
    }
    QQuickItem* pill() { return qml.findInWindow(QStringLiteral("toastPill")); }
    // A pill still part way through a fade does not count as shown.
    bool pillShown() { return pill() && pill()->isVisible() && pill()->opacity() == 1; }
    bool pillGone() { return !pill() || !pill()->isVisible(); }
};

TEST_F(ToastLayerViewTest, AStickyToastRaisedBeforeTheFirstFrameShows)
{
    controller.showUntilDismissed(ToastKind::info, QStringLiteral("Wiederherstellung unterbrochen"), std::nullopt,
                                  NoticeTopic::restore);
    ASSERT_TRUE(load());
    ASSERT_TRUE(test::waitUntil([&] { return pillShown(); }));
    EXPECT_EQ(model()->message(), QStringLiteral("Wiederherstellung unterbrochen"));
    EXPECT_EQ(timer->started, 0);  // sticky: no hold timer
}

TEST_F(ToastLayerViewTest, AOneShotPassesOverAStickyToastWhichThenReturns)
{
    ASSERT_TRUE(load());
    controller.showUntilDismissed(ToastKind::info, QStringLiteral("Hinweis"), std::nullopt, NoticeTopic::restore);
    SnackbarHelper::showSuccess(QStringLiteral("Gespeichert"));
    EXPECT_EQ(model()->message(), QStringLiteral("Gespeichert"));
    // One word gives 300 + 1500 = 1800, which is raised to the floor of 2000.
    EXPECT_EQ(timer->started, 2000);
    const int appearances = model()->appearances();
    // The end of the hold makes the waiting sticky request current again, and that counts as one
    // more appearance.
    timer->fire();
    EXPECT_EQ(model()->message(), QStringLiteral("Hinweis"));
    EXPECT_EQ(model()->appearances(), appearances + 1);
    EXPECT_TRUE(model()->shown());

    // With the sticky toast gone, the next one-shot has nothing to give way to, so the end of its
    // hold hides the pill.
    controller.dismiss();
    SnackbarHelper::showError(QStringLiteral("Fehlgeschlagen"));
    timer->fire();
    EXPECT_FALSE(model()->shown());
    ASSERT_TRUE(test::waitUntil([&] { return pillGone(); }));
}

TEST_F(ToastLayerViewTest, PressingTheActionDismissesFirstThenRunsIt)
{
    ASSERT_TRUE(load());
    // Stays empty if the action never runs, which keeps that case apart from an action that ran
    // and found no current toast.
    std::optional<bool> currentWhenRun;
    SnackbarHelper::showInfo(
        QStringLiteral("Eintrag gelöscht"),
        ToastAction{QStringLiteral("Rückgängig"), [&] { currentWhenRun = controller.current().has_value(); }});
    ASSERT_TRUE(test::waitUntil([&] { return pillShown(); }));
    test::click(qml.findInWindow(QStringLiteral("toastAction")));
    ASSERT_TRUE(currentWhenRun.has_value());
    EXPECT_FALSE(*currentWhenRun);
    EXPECT_EQ(qml.root()->property("dialogClicks").toInt(), 0);
}

TEST_F(ToastLayerViewTest, OverAnOpenDialogOnlyAPillWithAnActionTakesTheClick)
{
    ASSERT_TRUE(load());
    QMetaObject::invokeMethod(qml.root()->findChild<QObject*>(QStringLiteral("dialog")), "open");
    qml.render();
    SnackbarHelper::showInfo(QStringLiteral("Nur ein Hinweis"));
    ASSERT_TRUE(test::waitUntil([&] { return pillShown(); }));
    test::click(pill());
    EXPECT_EQ(qml.root()->property("dialogClicks").toInt(), 1);  // through the pill to the dialog

    int actions = 0;
    SnackbarHelper::showInfo(QStringLiteral("Gelöscht"), ToastAction{QStringLiteral("Rückgängig"), [&] { ++actions; }});
    ASSERT_TRUE(test::waitUntil([&] { return pillShown(); }));
    // The button takes this click, so the dialog's count stays at the 1 from the click before.
    test::click(qml.findInWindow(QStringLiteral("toastAction")));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(qml.root()->property("dialogClicks").toInt(), 1);
}

TEST_F(ToastLayerViewTest, AMessageShowsExactlyItsCharacters)
{
    ASSERT_TRUE(load());
    SnackbarHelper::showError(QStringLiteral("<b>5a</b>"));
    ASSERT_TRUE(test::waitUntil([&] { return pillShown(); }));
    QQuickItem* message = qml.findInWindow(QStringLiteral("toastMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("<b>5a</b>"));
    EXPECT_EQ(message->property("textFormat").toInt(), 0);  // Text.PlainText
    EXPECT_EQ(model()->foreground(), QColor(Qt::white));    // on-error of the light scheme
}

// A long message ends after three lines with "…"; the action reads in the toast's own text colour;
// on a wide window the pill sits above the corner of a floating add button.
TEST_F(ToastLayerViewTest, ALongToastStopsAtThreeLinesAboveTheAddButtonWithItsActionInTheToastsColour)
{
    ASSERT_TRUE(load());
    // The 300 letters have no space between them, so the text can fill its lines only by breaking
    // inside the word.
    SnackbarHelper::showSuccess(QStringLiteral("Klasse „%1“ angelegt.").arg(QString(300, u'x')),
                                ToastAction{QStringLiteral("Ansehen"), [] {}});
    ASSERT_TRUE(test::waitUntil([&] { return pillShown(); }));
    QQuickItem* message = qml.findInWindow(QStringLiteral("toastMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("lineCount").toInt(), 3);
    EXPECT_TRUE(message->property("truncated").toBool());
    QQuickItem* label = qml.findInWindow(QStringLiteral("toastActionLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("color").value<QColor>(), model()->foreground());

    // The add button of the class overview: 56 square, 24 from the bottom right corner.
    const QRectF addButton(800 - 24 - 56, 600 - 24 - 56, 56, 56);
    // Mapped to scene coordinates to compare with the button, whose top is at 600 - 24 - 56 = 520.
    // The model's gap of 96 for wide windows corresponds to a bottom edge at 504.
    const QRectF shown = pill()->mapRectToScene(QRectF(0, 0, pill()->width(), pill()->height()));
    EXPECT_LE(shown.bottom(), addButton.top());
}

}  // namespace
}  // namespace sorvantik
