/*
 * Tests the arithmetic behind the weight split bar and the labelled slider as plain functions,
 * then the same rules through real key and mouse events. Input is clamped and rounded before it is
 * reported, and the QML scene collects each reported value in a list. A bar or slider shows only
 * what its caller passes back, so the scenes either bind the reported value to the control again
 * or deliberately leave it out. The last test loads the shared inputs without a width and checks
 * the size they choose.
 */
#include "app/shared/widgets/inputs/labeled_slider_model.h"
#include "app/shared/widgets/inputs/weight_split_bar_area.h"
#include "tests/support/qml_view.h"

#include <QTest>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Refers to the registration function so that a static link keeps the module the scenes import.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

TEST(WeightSplitBarTest, NumbersFromTheShareGiven)
{
    struct Case
    {
        // The raw share of the first part in percent. It may lie outside 0 to 100 and is clamped
        // before anything is derived from it: -20 gives the same row as 0.
        double value;
        // The flex values equal the percentages except that 0 becomes 1, so an empty part still
        // keeps a sliver of the bar.
        int first, second, firstFlex, secondFlex;
        const char* accessible;
        // The texts announced for one step of 5 up or down. The step starts from the unrounded
        // share: 37.5 goes to 42.5 and 57.5, read as 43 and 58. At an end the text stays as it is.
        const char* increased;
        const char* decreased;
    };
    const Case cases[] = {
        {0, 0, 100, 1, 100, "0 zu 100 Prozent", "5 zu 95 Prozent", "0 zu 100 Prozent"},
        {100, 100, 0, 100, 1, "100 zu 0 Prozent", "100 zu 0 Prozent", "95 zu 5 Prozent"},
        {37.6, 38, 62, 38, 62, "38 zu 62 Prozent", "43 zu 57 Prozent", "33 zu 67 Prozent"},
        {-20, 0, 100, 1, 100, "0 zu 100 Prozent", "5 zu 95 Prozent", "0 zu 100 Prozent"},
        {140, 100, 0, 100, 1, "100 zu 0 Prozent", "100 zu 0 Prozent", "95 zu 5 Prozent"},
        // Halves round away from zero, each part on its own.
        {37.5, 38, 63, 38, 63, "38 zu 63 Prozent", "43 zu 58 Prozent", "33 zu 68 Prozent"},
        {98, 98, 2, 98, 2, "98 zu 2 Prozent", "100 zu 0 Prozent", "93 zu 7 Prozent"},
    };
    for (const Case& c : cases) {
        const WeightSplitBarNumbers numbers = weightSplitBarNumbers(c.value);
        EXPECT_EQ(numbers.first, c.first) << c.value;
        EXPECT_EQ(numbers.second, c.second) << c.value;
        EXPECT_EQ(numbers.firstFlex, c.firstFlex) << c.value;
        EXPECT_EQ(numbers.secondFlex, c.secondFlex) << c.value;
        EXPECT_EQ(numbers.firstText, QString::number(c.first) + u'%');
        EXPECT_EQ(numbers.secondText, QString::number(c.second) + u'%');
        EXPECT_EQ(numbers.accessibleValue, QString::fromUtf8(c.accessible)) << c.value;
        EXPECT_EQ(numbers.increasedValue, QString::fromUtf8(c.increased)) << c.value;
        EXPECT_EQ(numbers.decreasedValue, QString::fromUtf8(c.decreased)) << c.value;
    }
}

TEST(WeightSplitBarTest, PressesAndStepsReportWholeSharesWithinTheEnds)
{
    // The position is taken as a share of the width 400 and then rounded: 150 is 37.5 percent and
    // gives 38, 2 is 0.5 and gives 1, 1.9 is 0.475 and gives 0. Positions outside the bar give the
    // nearer end.
    for (const auto& [x, expected] :
         {std::pair{0.0, 0}, std::pair{400.0, 100}, std::pair{-30.0, 0}, std::pair{900.0, 100}, std::pair{150.0, 38},
          std::pair{2.0, 1}, std::pair{1.9, 0}}) {
        EXPECT_EQ(weightSplitAt(x, 400), expected) << x;
    }
    // A bar without width has no share to compute; the answer is 0 instead of a division by zero.
    EXPECT_EQ(weightSplitAt(10, 0), 0);
    // The value is clamped before the step and the result after it: 150 counts as 100, so a step
    // of -5 gives 95. Rounding comes last, so 37.5 - 5 = 32.5 gives 33.
    for (const auto& [value, delta, expected] :
         {std::tuple{98.0, 5.0, 100}, std::tuple{100.0, 5.0, 100}, std::tuple{3.0, -5.0, 0}, std::tuple{37.6, 5.0, 43},
          std::tuple{37.5, -5.0, 33}, std::tuple{150.0, -5.0, 95}}) {
        EXPECT_EQ(weightSplitStepped(value, delta), expected) << value << " " << delta;
    }
}

TEST(LabeledSliderTest, StopsAtEveryTenthFromZeroPointOneToTen)
{
    for (int i = 0; i <= 99; ++i) {
        // Dividing a whole number by 10 gives the double closest to the decimal, which is what the
        // exact comparisons below need. Adding up steps of 0.1 would drift away from it.
        const double stop = (i + 1) / 10.0;
        // Where the slider's own arithmetic lands, near the stop, it reports the stop exactly.
        const double raw = 0.1 + i * ((10 - 0.1) / 99);
        EXPECT_EQ(labeledSliderValue(raw, 0.1, 10, 99), stop) << i;
        // 0.04 is less than half a step, so it still snaps back to the same stop; at the last stop
        // the upper limit holds it at 10.
        EXPECT_EQ(labeledSliderValue(raw + 0.04, 0.1, 10, 99), stop) << i;
    }
    EXPECT_EQ(labeledSliderValue(0, 0.1, 10, 99), 0.1);
    EXPECT_EQ(labeledSliderValue(12, 0.1, 10, 99), 10.0);
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so this passes only if the result is rounded
    // to the decimal.
    EXPECT_EQ(labeledSliderValue(0.1 + 0.2, 0.1, 10, 99), 0.3);
    LabeledSliderModel model;
    EXPECT_DOUBLE_EQ(model.stepSize(), 0.1);
}

TEST(WeightSplitBarViewTest, ArrowKeysStepByFiveAndADragPastBothEdgesReportsTheEnds)
{
    test::QmlView qml(QSize(500, 300));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Item {
    property var reported: []
    property real share: 98
    WeightSplitBar {
        objectName: "bar"
        x: 50; y: 20; width: 400
        label: "Anteil mündlich"
        value: parent.share
        onChanged: (value) => { parent.reported = parent.reported.concat([value]); parent.share = value }
    }
    WeightSplitBar {
        objectName: "frozen"
        x: 50; y: 150; width: 400
        label: "Fest"
        value: 37.6
        onChanged: (value) => parent.reported = parent.reported.concat([value])
    }
}
)")));
    // Keyboard focus needs an active window; without the wait the first keys could be lost.
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    // Reads the property anew on each call, since the scene replaces the list instead of appending
    // to it.
    const auto reported = [&qml] { return qml.root()->property("reported").toList(); };
    // The cast gives null both when the item is missing and when it has another type; the check
    // below covers both.
    auto* area = qobject_cast<WeightSplitBarArea*>(
        test::findItem(qml.find(QStringLiteral("bar")), QStringLiteral("weightSplitBar")));
    ASSERT_NE(area, nullptr);
    QQuickItem* ring = test::findItem(area, QStringLiteral("weightSplitFocusRing"));
    EXPECT_FALSE(ring->isVisible());
    test::key(qml.view(), Qt::Key_Tab);
    ASSERT_TRUE(area->hasActiveFocus());
    EXPECT_TRUE(ring->isVisible());

    test::key(qml.view(), Qt::Key_Right);  // 98 → 100
    test::key(qml.view(), Qt::Key_Up);     // 100 again
    test::key(qml.view(), Qt::Key_Left);
    test::key(qml.view(), Qt::Key_Down);
    // From 98 a step of 5 stops at 100. The second key changes nothing and is still reported, then
    // come 95 and 90.
    EXPECT_EQ(reported(), QVariantList({100, 100, 95, 90}));
    QTest::sendKeyEvent(QTest::Press, &qml.view(), Qt::Key_Left, QString(), Qt::NoModifier);
    // Built by hand because the last argument marks it as an auto-repeat: a held key must keep
    // stepping, here from 85 to 80.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&qml.view(), &repeat);
    QTest::sendKeyEvent(QTest::Release, &qml.view(), Qt::Key_Left, QString(), Qt::NoModifier);
    EXPECT_EQ(reported().mid(4), QVariantList({85, 80}));

    // The segments show the share passed back: 80 and 20.
    EXPECT_EQ(test::findItem(area, QStringLiteral("weightSplitFirst"))->property("share").toString(),
              QStringLiteral("80%"));
    // Empties the list so that the drag is compared from its first report.
    qml.root()->setProperty("reported", QVariantList());
    const QPointF left = area->mapToScene(QPointF(0, 18));
    const QPointF inside = area->mapToScene(QPointF(100, 18));
    // 40 past either edge is still inside the window: the bar starts at 50 and is 400 wide in a
    // window of 500.
    const QPointF beyondLeft = area->mapToScene(QPointF(-40, 18));
    const QPointF beyondRight = area->mapToScene(QPointF(area->width() + 40, 18));
    QTest::mousePress(&qml.view(), Qt::LeftButton, Qt::NoModifier, inside.toPoint());
    QTest::mouseMove(&qml.view(), beyondLeft.toPoint());
    QTest::mouseMove(&qml.view(), beyondRight.toPoint());
    QTest::mouseRelease(&qml.view(), Qt::LeftButton, Qt::NoModifier, beyondRight.toPoint());
    // The press at 100 of 400 reports 25 at once and the two moves report the ends. The release at
    // the last position adds nothing.
    EXPECT_EQ(reported(), QVariantList({25, 0, 100}));
    qml.root()->setProperty("reported", QVariantList());
    QTest::mouseClick(&qml.view(), Qt::LeftButton, Qt::NoModifier, left.toPoint());
    EXPECT_EQ(reported(), QVariantList{0});

    // A bar whose caller does not pass the value back stays where it is.
    auto* frozen = qobject_cast<WeightSplitBarArea*>(
        test::findItem(qml.find(QStringLiteral("frozen")), QStringLiteral("weightSplitBar")));
    frozen->forceActiveFocus();
    test::key(qml.view(), Qt::Key_Right);
    test::key(qml.view(), Qt::Key_Right);
    // Skips the 0 left by the click. Both steps start from the unchanged 37.6, so each reports 43;
    // a bar that kept its own value would give 48 the second time.
    EXPECT_EQ(reported().mid(1), QVariantList({43, 43}));
    EXPECT_EQ(frozen->firstText(), QStringLiteral("38%"));
    EXPECT_EQ(frozen->increasedValue(), QStringLiteral("43 zu 57 Prozent"));
}

TEST(LabeledSliderViewTest, KeysReportTenthsExactlyAndTheTrailingItemStandsBeside)
{
    test::QmlView qml(QSize(500, 200));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Item {
    property var reported: []
    property real factor: 1
    LabeledSlider {
        objectName: "weighting"
        width: 400
        label: "Gewichtung"
        minLabel: "x0.1"
        maxLabel: "x10"
        value: parent.factor
        onChanged: (value) => { parent.reported = parent.reported.concat([value]); parent.factor = value }
        trailing: Rectangle { objectName: "exact"; implicitWidth: 96; implicitHeight: 40 }
    }
}
)")));
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    QQuickItem* labeled = qml.find(QStringLiteral("weighting"));
    QQuickItem* slider = test::findItem(labeled, QStringLiteral("labeledSlider"));
    QQuickItem* exact = qml.findInWindow(QStringLiteral("exact"));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(exact, nullptr);
    // The trailing item ends at the right edge of 400. The slider stops 12 before it, at 400 - 96
    // - 12 = 292.
    EXPECT_NEAR(exact->mapToItem(labeled, QPointF(exact->width(), 0)).x(), 400, 0.5);
    EXPECT_NEAR(slider->mapToItem(labeled, QPointF(slider->width(), 0)).x(), 400 - 96 - 12, 0.5);
    slider->forceActiveFocus();
    // Each report is written back to factor, so every key steps on from the value before: 1.1,
    // 1.2, 1.3, and then back to 1.2.
    for (int i = 0; i < 3; ++i) {
        test::key(qml.view(), Qt::Key_Right);
    }
    test::key(qml.view(), Qt::Key_Left);
    // Exactly the decimals, not 1.2000000000000002.
    EXPECT_EQ(qml.root()->property("reported").toList(), QVariantList({1.1, 1.2, 1.3, 1.2}));
}

TEST(SharedInputsViewTest, WithoutAGivenWidthEachTakesItsNaturalWidthWithoutWarnings)
{
    test::QmlView qml(QSize(800, 600));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Column {
    ChoiceChipRow { objectName: "chips"; caption: "Zeitraum"; items: [ { value: 1, label: "Eins" }, { value: 2, label: "Zwei" } ] }
    WeightSplitBar { objectName: "bar"; label: "Anteil"; value: 40 }
    LabeledSlider { objectName: "slider"; label: "Gewichtung"; value: 2 }
    ClassAccentCard { objectName: "card"; title: "5a"; subtitle: "Mathematik"; badge: "Schuljahr: 24/25"; showStripe: true }
    ColorChoiceRow { objectName: "colors"; choices: [ { value: 0, color: "red", label: "Rot" } ]; selected: 0 }
}
)")));
    // None of these has a width in the scene, so a size above zero has to come from the component
    // itself.
    for (const char* name : {"chips", "bar", "slider", "card", "colors"}) {
        QQuickItem* item = qml.find(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_GT(item->width(), 0) << name;
        EXPECT_GT(item->height(), 0) << name;
    }
    // The chips stand on one line: two chips and the gap between them.
    QQuickItem* chips = qml.find(QStringLiteral("chips"));
    QQuickItem* card = qml.find(QStringLiteral("card"));
    // The window is 800 wide, so staying under 300 shows that chips and card take their content's
    // width and are not stretched.
    EXPECT_LT(chips->width(), 300);
    EXPECT_LT(card->width(), 300);
}

}  // namespace
}  // namespace sorvantik
