/*
 * Tests the error text and the scroll hint first as bare models fed by hand, then inside QML
 * loaded into a test view. The model tests read results back right after each call, with a log
 * capture in place to count error reports. The view tests load an inline scene, look items up by
 * objectName, change a property or click, and read the outcome. Where that outcome depends on
 * layout or drawn frames, they render or wait before they read.
 */
#include "app/shared/widgets/custom_error_model.h"
#include "app/shared/widgets/scroll_hint_model.h"
#include "packages/core/app_error.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Taking the address makes this object file refer to the module's registration function, so a
// static link keeps it and the QML import below can resolve. Nothing reads the constant, hence
// maybe_unused.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

// Wraps an exception in a ShownError inside a QVariant, because setError takes plain text through
// the same parameter. The second member stays empty.
QVariant shown(std::exception_ptr error)
{
    return QVariant::fromValue(ShownError{std::move(error), std::nullopt});
}

TEST(CustomErrorModelTest, TextShowsAsItIsAndAnErrorIsDescribedAndLoggedOncePerError)
{
    test::LogCapture capture;
    CustomErrorModel model;
    model.setError(QStringLiteral("Die Klasse fehlt."));
    EXPECT_EQ(model.description(), QStringLiteral("Die Klasse fehlt."));
    // Equal text set again is not described again, so the count stays at 1.
    model.setError(QStringLiteral("Die Klasse fehlt."));
    EXPECT_EQ(model.describedCount(), 1);
    EXPECT_TRUE(capture.reporter->reports.empty());

    const auto error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    model.setError(shown(error));
    EXPECT_FALSE(model.description().isEmpty());
    // Ends the test here if the count is wrong, since front() on an empty list is undefined.
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    EXPECT_EQ(capture.reporter->reports.front().area, LogArea::ui);
    model.setError(shown(error));  // the same error again: nothing new
    EXPECT_EQ(capture.reporter->reports.size(), 1u);
    EXPECT_EQ(model.describedCount(), 2);
    // Same type and message but a separate exception object: identity tells errors apart, not the
    // text, so a second report is due.
    model.setError(shown(std::make_exception_ptr(StateError(QStringLiteral("kaputt")))));  // another one
    EXPECT_EQ(capture.reporter->reports.size(), 2u);
}

TEST(ScrollHintModelTest, FlagsByTheRemainingDistance)
{
    struct Case
    {
        qreal offset, minimum, maximum;
        bool left, right;
    };
    // Each row gives offset, minimum, maximum and the two expected flags. A remaining distance of
    // one unit does not count: 299 of 300 hides the right flag, and 1 from 0 hides the left one.
    // Distances run from the minimum, not from zero, so offset -8 with minimum -8 has nothing on
    // the left and 300 on the right.
    const Case cases[] = {
        {0, 0, 0, false, false},    {0, 0, 300, false, true}, {150, 0, 300, true, true},  {300, 0, 300, true, false},
        {299, 0, 300, true, false}, {1, 0, 300, false, true}, {-8, -8, 292, false, true},
    };
    for (const Case& c : cases) {
        ScrollHintModel model;
        model.check(c.offset, c.minimum, c.maximum);
        EXPECT_EQ(model.moreLeft(), c.left) << c.offset;
        EXPECT_EQ(model.moreRight(), c.right) << c.offset;
    }
}

TEST(FeedbackComponentsViewTest, AFieldHintShowsItsExampleLinesOnlyWhileTheFieldIsEmpty)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Widgets
TextArea {
    width: 400
    focus: true
    FieldHint { objectName: "hint"; text: "Max Mustermann\nSchmidt, Julia" }
}
)")));
    QQuickItem* hint = qml.find(QStringLiteral("hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    // The hint has to start where typed text starts, which the area's left padding decides.
    EXPECT_EQ(hint->x(), qml.root()->property("leftPadding").toReal());
    EXPECT_GT(hint->height(), 1.5 * hint->property("font").value<QFont>().pixelSize());  // both lines
    qml.root()->setProperty("text", QStringLiteral("Anna Berg"));
    EXPECT_FALSE(hint->isVisible());
    qml.root()->setProperty("text", QString());
    EXPECT_TRUE(hint->isVisible());
}

TEST(FeedbackComponentsViewTest, PanelsHintAndBusyLabel)
{
    test::QmlView qml(QSize(600, 600));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Widgets
Column {
    property int actions: 0
    EmptyStateWidget { objectName: "noHandler"; width: 600; title: "Leer"; message: "Nichts da"; actionLabel: "Anlegen" }
    EmptyStateWidget { objectName: "preset"; width: 600; preset: EmptyStates.noStudentsAddElsewhere; onAction: () => actions++ }
    HorizontalScrollHint {
        objectName: "hint"; width: 300; height: 40
        contentWidth: 1000
        Rectangle { width: 1000; height: 40; color: "gray" }
    }
    Button {
        objectName: "busyButton"
        property bool working: false
        contentItem: BusyLabel { busy: parent.working; Label { text: "Speichern" } }
    }
    CustomErrorWidget { objectName: "errorPanel"; width: 600; error: "Laden fehlgeschlagen." }
    LoadingState { width: 100; height: 100 }
    PulsingSkeleton { width: 100; height: 40 }
}
)")));
    // This panel has an actionLabel but no onAction handler, so its button stays hidden.
    EXPECT_FALSE(
        qml.find(QStringLiteral("noHandler"))->findChild<QQuickItem*>(QStringLiteral("emptyStateAction"))->isVisible());
    QQuickItem* presetAction =
        qml.find(QStringLiteral("preset"))->findChild<QQuickItem*>(QStringLiteral("emptyStateAction"));
    ASSERT_TRUE(presetAction->isVisible());
    // The scene sets no label for this panel; the text comes from the preset.
    EXPECT_EQ(presetAction->property("text").toString(), QStringLiteral("Zur Klassenliste"));
    test::click(presetAction);
    EXPECT_EQ(qml.root()->property("actions").toInt(), 1);

    QQuickItem* hint = qml.find(QStringLiteral("hint"));
    auto* flags = hint->findChild<ScrollHintModel*>(QStringLiteral("scrollHintModel"));
    auto* strip = hint->property("flickable").value<QQuickItem*>();
    // Content of 1000 in a width of 300 can scroll up to 700. The flag is polled because the view
    // may need a moment of layout before that range is known.
    ASSERT_TRUE(test::waitUntil([&] { return flags->moreRight(); }));
    EXPECT_FALSE(flags->moreLeft());
    strip->setProperty("contentX", 400);
    EXPECT_TRUE(flags->moreLeft() && flags->moreRight());
    // Half a unit short of 700 no longer counts as more to the right, and the fade has to go with
    // the flag.
    strip->setProperty("contentX", 699.5);
    EXPECT_TRUE(flags->moreLeft());
    EXPECT_FALSE(flags->moreRight());
    EXPECT_FALSE(hint->findChild<QQuickItem*>(QStringLiteral("rightFade"))->isVisible());

    QQuickItem* button = qml.find(QStringLiteral("busyButton"));
    // Taken before the spinner appears, so the comparison below shows that going busy does not
    // resize the button.
    const qreal width = button->width();
    button->setProperty("working", true);
    qml.render();
    EXPECT_EQ(button->width(), width);
    EXPECT_TRUE(button->findChild<QQuickItem*>(QStringLiteral("busySpinner"))->isVisible());

    QQuickItem* errorPanel = qml.find(QStringLiteral("errorPanel"));
    EXPECT_EQ(errorPanel->findChild<QQuickItem*>(QStringLiteral("errorDescription"))->property("text").toString(),
              QStringLiteral("Laden fehlgeschlagen."));
    EXPECT_FALSE(errorPanel->findChild<QQuickItem*>(QStringLiteral("retryButton"))->isVisible());
}

// A loading indicator draws frames while it is seen and none once an ancestor hides it (the hidden
// skeletons of a loaded screen used to redraw the window every frame).
TEST(FeedbackComponentsViewTest, LoadingIndicatorsDrawOnlyWhileShown)
{
    const char* const indicators[] = {
        "PulsingSkeleton { width: 100; height: 40 }",
        "LoadingState { width: 100; height: 100 }",
        "BusyLabel { busy: true; Label { text: \"Speichern\" } }",
        "BusyIndicator { running: true }",
    };
    for (const char* indicator : indicators) {
        SCOPED_TRACE(indicator);
        // Each indicator gets a view of its own, so the frames counted come from it alone.
        test::QmlView qml(QSize(200, 200));
        ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Sorvantik.Widgets\n"
                                        "Item { Item { objectName: \"holder\"; anchors.fill: parent\n")
                             + indicator + "\n} }\n"));
        // The spinner steps twelve times a second: five steps or more in half a second.
        EXPECT_GT(qml.framesDuring(std::chrono::milliseconds(500)), 3);
        // Hides the parent and leaves the indicator's own properties alone, so the indicator has
        // to react to an ancestor's visibility.
        qml.find(QStringLiteral("holder"))->setVisible(false);
        // Hiding needs a frame of its own; drawing it now keeps it out of the zero count that
        // follows.
        qml.render();
        EXPECT_EQ(qml.framesDuring(std::chrono::milliseconds(300)), 0);
        qml.find(QStringLiteral("holder"))->setVisible(true);
        EXPECT_GT(qml.framesDuring(std::chrono::milliseconds(500)), 3);
    }
}

}  // namespace
}  // namespace sorvantik
