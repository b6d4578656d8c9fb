/*
 * Checks the colour picking widgets at two levels. The first tests call the check mark function
 * and the two models directly, with lambdas that record each hue they are asked for. The later
 * ones load QML into a view, operate it by mouse and keyboard, and read item properties back by
 * object name. In the row test the page writes the chosen value back into the property that feeds
 * the row, so a click comes back as a selection. The dialog test awaits its answer in a coroutine,
 * and each round's dialog must be gone before the next one opens.
 */
#include "app/shared/widgets/color/color_choice.h"
#include "app/shared/widgets/color/color_choice_row_model.h"
#include "app/shared/widgets/color/hue_dialog.h"
#include "app/shared/widgets/color/hue_slider_model.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Declared at global scope because Qt generates this registration function there. The same
// declaration inside the namespace would name a different function and fail to link.
void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Taking the address makes this binary refer to the registration function, so the linker keeps the
// module's type registration even when it comes from a static library. Without it, the QML import
// could fail at run time.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

QColor grey(int level)
{
    return QColor(level, level, level);
}

TEST(ColorChoiceTest, CheckMarkIsNearBlackOnLightColoursAndWhiteOnDarkOnesAndOnGradients)
{
    // QColor compares its stored components exactly, alpha included, so the function has to return
    // this same black at 0.87 opacity and not merely something close.
    QColor nearBlack(Qt::black);
    nearBlack.setAlphaF(0.87f);
    struct Case
    {
        QColor color;
        bool onGradient;
        QColor expected;
    };
    // The two greys are one level apart, so they pin the switch at a luminance of 0.5. The first
    // and last rows share the colour white and differ only in the gradient flag: near black
    // without it, white with it, so the flag overrides luminance.
    const Case cases[] = {
        {QColor(Qt::white), false, nearBlack},
        {QColor(Qt::black), false, QColor(Qt::white)},
        {grey(0xBB), false, QColor(Qt::white)},  // luminance just below 0.5
        {grey(0xBC), false, nearBlack},          // just above
        {QColor(0xFF, 0xEB, 0x3B), false, nearBlack},
        {QColor(0x1E, 0x3A, 0x8A), false, QColor(Qt::white)},
        {QColor(Qt::white), true, QColor(Qt::white)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkMarkColor(c.color, c.onGradient), c.expected) << c.color.name().toStdString();
    }
    // Ties the two grey cases to the threshold itself: if the luminance formula shifted, these
    // lines would fail along with the table and show why.
    EXPECT_LT(relativeLuminance(grey(0xBB)), 0.5);
    EXPECT_GT(relativeLuminance(grey(0xBC)), 0.5);
}

TEST(ColorChoiceRowModelTest, SwatchesNameTakenColoursAndTheCustomSwatchTakesWhatNoChoiceHolds)
{
    ColorChoiceRowModel model;
    QList<int> hues;
    model.setHueToColor([&hues](double hue) {
        // The conversion truncates, so a stop that came out as 44.999 would be recorded as 44 and
        // fail the comparison below.
        hues.append(int(hue));
        // fromHsv takes hues from 0 to 359, so the last stop, 360, wraps to 0 and gives red again.
        return QColor::fromHsv(int(hue) % 360, 255, 255);
    });
    // The list accepts both forms side by side: a ColorChoice from C++ and a map with the same
    // kind of data, as a QML object literal delivers it.
    model.setChoices({QVariant::fromValue(ColorChoice{0, QColor(Qt::red), QStringLiteral("Rot"), false, {}}),
                      QVariantMap{{QStringLiteral("value"), 1},
                                  {QStringLiteral("color"), QColor(Qt::blue)},
                                  {QStringLiteral("label"), QStringLiteral("Blau")},
                                  {QStringLiteral("taken"), true}}});
    model.setSelected(1);
    const QVariantList swatches = model.swatches();
    ASSERT_EQ(swatches.size(), 2);
    const QVariantMap red = swatches[0].toMap();
    const QVariantMap blue = swatches[1].toMap();
    EXPECT_EQ(red.value("accessibleName").toString(), QStringLiteral("Rot"));
    EXPECT_EQ(red.value("caption").toString(), QString());
    // The selection has one flag for each choice and none for the custom swatch, whose state is
    // customSelected(). With value 1 selected, only the second flag is set, although that choice
    // is taken.
    EXPECT_EQ(model.selection(), QVariantList({false, true}));
    EXPECT_EQ(blue.value("accessibleName").toString(), QStringLiteral("Blau, schon vergeben"));
    EXPECT_EQ(blue.value("caption").toString(), QStringLiteral("vergeben"));
    EXPECT_FALSE(model.customSelected());
    EXPECT_EQ(model.valueAt(1), QVariant(1));
    // Index 2 is one past the last choice; the model answers with an invalid QVariant.
    EXPECT_FALSE(model.valueAt(2).isValid());
    // A caller's binding that hands over an equal list again keeps the swatches and the selection.
    QSignalSpy choicesChanged(&model, &ColorChoiceRowModel::choicesChanged);
    model.setChoices(model.choices());
    EXPECT_EQ(choicesChanged.size(), 0);
    EXPECT_EQ(model.selection(), QVariantList({false, true}));

    model.setSelected(1.0);  // a number from QML compares by value
    EXPECT_FALSE(model.customSelected());
    // A value that no choice holds, here 7 and then an invalid QVariant, counts as the custom
    // colour; there is no separate "nothing selected" state.
    model.setSelected(7);
    EXPECT_TRUE(model.customSelected());
    model.setSelected(QVariant());
    EXPECT_TRUE(model.customSelected());

    // Emptied so that the list holds just the hues asked for by the customColors() call below.
    // Nine stops leave eight gaps of 360 / 8 = 45 degrees, with both ends included.
    hues.clear();
    EXPECT_EQ(model.customColors().size(), 9);
    EXPECT_EQ(hues, QList<int>({0, 45, 90, 135, 180, 225, 270, 315, 360}));
}

TEST(HueSliderModelTest, StopsLabelsAndAnnouncementFollowTheRoundedHue)
{
    HueSliderModel model;
    QList<int> hues;
    model.setHueToColor([&hues](double hue) {
        hues.append(int(hue));
        return QColor::fromHsv(int(hue) % 360, 200, 200);
    });
    EXPECT_EQ(model.trackColors().size(), 16);
    EXPECT_EQ(hues.front(), 0);
    EXPECT_EQ(hues.back(), 360);
    // Sixteen stops leave fifteen gaps, so the second stop lies at 360 / 15 = 24 degrees.
    EXPECT_EQ(hues[1], 24);
    struct Case
    {
        qreal hue;
        const char* label;
        const char* announced;
    };
    // 359.5 rounds up to 360 and is shown as such, not wrapped to 0, while 123.4 rounds down to
    // 123. The label and the announcement must agree on the rounded number.
    for (const Case& c : {Case{0, "0°", "Farbton 0 Grad"}, Case{359.5, "360°", "Farbton 360 Grad"},
                          Case{360, "360°", "Farbton 360 Grad"}, Case{123.4, "123°", "Farbton 123 Grad"}}) {
        model.setHue(c.hue);
        EXPECT_EQ(model.valueLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(model.accessibleValue(), QString::fromUtf8(c.announced));
    }
    // Compared with a tolerance because QColor stores alpha as a 16-bit integer, which cannot hold
    // 0.1 exactly.
    EXPECT_NEAR(model.overlayColor().alphaF(), 0.1, 0.001);
}

// The row and the dialog as the teacher meets them.
class ColorChoiceViewTest : public ::testing::Test
{
protected:
    // The directory and the QML files in it are deleted with the fixture, so a URL from file() is
    // good only during its own test.
    QTemporaryDir files;

    QUrl file(const QString& name, const QByteArray& qml)
    {
        QFile out(files.filePath(name));
        // An ASSERT would not compile here, since it returns without a value and this helper
        // returns a URL. The file is closed when the function returns, so the QML is fully written
        // before the caller loads it.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(qml);
        return QUrl::fromLocalFile(out.fileName());
    }
};

TEST_F(ColorChoiceViewTest, ATakenSwatchCanBeChosenAndTheCustomSwatchIsSelectedWhenNothingMatches)
{
    test::QmlView qml(QSize(600, 300));
    // The page starts with current at 9, which neither choice holds, so the custom swatch begins
    // selected. onSelect stores a new array through concat because changing the old one in place
    // would not signal a change of the property.
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Item {
    property var chosen: []
    property int customs: 0
    property var current: 9
    ColorChoiceRow {
        objectName: "row"
        width: 600
        choices: [
            { value: 0, color: "#ffffff", label: "Weiß", taken: false },
            { value: 1, color: "#1e3a8a", label: "Blau", taken: true }
        ]
        selected: parent.current
        hueToColor: (hue) => Qt.hsva(hue / 360 % 1, 1, 1, 1)
        customLabel: "Eigene Farbe"
        onSelect: (value) => { parent.chosen = parent.chosen.concat([value]); parent.current = value }
        onCustom: () => parent.customs++
    }
}
)")));
    QQuickItem* row = qml.find(QStringLiteral("row"));
    ASSERT_NE(row, nullptr);
    QQuickItem* custom = test::findItem(row, QStringLiteral("customSwatch"));
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->property("selected").toBool());
    EXPECT_TRUE(test::findItem(custom, QStringLiteral("swatchCheck"))->isVisible());
    EXPECT_EQ(custom->property("gradient").toList().size(), 9);
    // The disc paints the hue circle, not the swatch's (transparent) plain colour.
    EXPECT_EQ(test::findItem(custom, QStringLiteral("swatchDisc"))->property("colors").toList().size(), 9);

    // The row makes its swatches anew when the selection changes: look them up each time.
    const auto swatch = [row](int index, const char* part) -> QQuickItem* {
        // Only children named colorChoice are counted, because the name is tested before the
        // counter moves. For index 1 the first match compares 0 and raises the counter, and the
        // second compares 1 and is returned. An index beyond the last swatch gives nullptr.
        int seen = 0;
        for (QQuickItem* child : row->childItems()) {
            if (child->objectName() == u"colorChoice" && seen++ == index) {
                return test::findItem(child, QString::fromLatin1(part));
            }
        }
        return nullptr;
    };
    ASSERT_NE(swatch(1, "colorSwatch"), nullptr);
    EXPECT_FALSE(swatch(0, "colorChoiceCaption")->isVisible());
    EXPECT_TRUE(swatch(1, "colorChoiceCaption")->isVisible());
    EXPECT_EQ(swatch(1, "colorChoiceCaption")->property("text").toString(), QStringLiteral("vergeben"));
    EXPECT_EQ(swatch(1, "colorSwatch")->property("label").toString(), QStringLiteral("Blau, schon vergeben"));

    // Being taken is only a hint in caption and label: the click still reports value 1, and the
    // selection moves away from the custom swatch.
    test::click(swatch(1, "colorSwatch"));
    qml.render();
    EXPECT_EQ(qml.root()->property("chosen").toList(), QVariantList{1});
    EXPECT_TRUE(swatch(1, "colorSwatch")->property("selected").toBool());
    EXPECT_FALSE(custom->property("selected").toBool());
    // White under the check mark of the dark swatch.
    EXPECT_EQ(swatch(1, "swatchCheck")->property("color").value<QColor>(), QColor(Qt::white));
    test::click(swatch(0, "colorSwatch"));
    qml.render();
    // The swatches stay when the selection moves: a keyboard choice keeps its focus.
    QQuickItem* white = swatch(0, "colorSwatch");
    white->forceActiveFocus(Qt::TabFocusReason);
    test::click(swatch(1, "colorSwatch"));
    // Focus is set again because the click on the other swatch may have moved it, and Space goes
    // to whichever item has focus.
    white->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml.view(), Qt::Key_Space);
    qml.render();
    EXPECT_EQ(swatch(0, "colorSwatch"), white);
    EXPECT_TRUE(white->hasActiveFocus());
    EXPECT_TRUE(white->property("selected").toBool());
    // The history reads: click on blue 1, click on white 0, click on blue 1, Space on white 0. A
    // lost or doubled press would change its length.
    EXPECT_EQ(qml.root()->property("chosen").toList(), QVariantList({1, 0, 1, 0}));
    // rgb() leaves the alpha out, so the black is compared exactly and the opacity separately with
    // a tolerance.
    const QColor check = swatch(0, "swatchCheck")->property("color").value<QColor>();
    EXPECT_EQ(check.rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(check.alphaF(), 0.87, 0.01);

    test::click(custom);
    EXPECT_EQ(qml.root()->property("customs").toInt(), 1);
    EXPECT_GE(custom->width(), 48);
    EXPECT_GE(custom->height(), 48);
}

TEST_F(ColorChoiceViewTest, TheHueDialogPreviewFollowsTheSliderAndOnlyApplyGivesTheHue)
{
    // The dialog sets hue and hueColor on this preview, and the test reads them back to see what
    // the slider handed over.
    const QUrl preview = file(QStringLiteral("Preview.qml"), R"(
import QtQuick
Rectangle {
    objectName: "preview"
    property real hue
    property color hueColor
    property var model
    implicitHeight: 40
    color: hueColor
}
)");
    test::QmlView qml(QSize(800, 600));
    ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nItem { objectName: \"page\" }\n")));
    // fmod turns 360 into 0, so the right end of the slider gives the same red as the left end.
    const HueToColor hueToColor = [](double hue) {
        return QColor::fromHsvF(float(std::fmod(hue, 360.0) / 360.0), 1, 1);
    };

    enum class Way { cancel, escape, apply };
    for (const Way way : {Way::cancel, Way::escape, Way::apply}) {
        // The outer optional says whether the dialog has answered, the inner one what it answered.
        // After a cancel the outer holds a value and the inner is empty, which a single optional
        // could not tell from still waiting.
        std::optional<std::optional<double>> result;
        // Everything reaches the coroutine as a parameter, because parameters are kept in its
        // frame. Captures would live in the temporary lambda, which is gone after this statement
        // while the dialog is still open.
        auto running = [](QObject* context, HueToColor colors, QUrl source,
                          std::optional<std::optional<double>>* out) -> QCoro::Task<void> {
            auto shown = showHueDialog(context, std::move(colors), HuePreview{source, nullptr},
                                       QStringLiteral("Eigene Klassenfarbe"), 120);
            *out = co_await shown;
        }(qml.root(), hueToColor, preview, &result);

        QQuickItem* slider = nullptr;
        // The slider is looked up afresh in each round, and its width must be positive because the
        // drag positions below are calculated from it.
        ASSERT_TRUE(test::waitUntil([&] {
            slider = qml.findInWindow(QStringLiteral("hueSliderControl"));
            return slider != nullptr && slider->isVisible() && slider->width() > 0;
        }));
        qml.render();
        QQuickItem* shownPreview = qml.findInWindow(QStringLiteral("preview"));
        ASSERT_NE(shownPreview, nullptr);
        EXPECT_DOUBLE_EQ(shownPreview->property("hue").toDouble(), 120);
        EXPECT_EQ(qml.findInWindow(QStringLiteral("hueValueLabel"))->property("text").toString(),
                  QStringLiteral("120°"));
        EXPECT_LE(qml.findInWindow(QStringLiteral("dialogContentScroller"))->width(), 400);

        // Drag the thumb to the right end: the preview follows.
        const QPointF from = slider->mapToScene(QPointF(12 + (slider->width() - 24) * 120 / 360, slider->height() / 2));
        // The start point assumes a 12 pixel inset at each end: a slider 324 wide has its thumb
        // for hue 120 at 12 + 300 * 120 / 360 = 112. The end point lies 40 pixels past the slider,
        // so the hue has to stop at 360.
        const QPointF to = slider->mapToScene(QPointF(slider->width() + 40, slider->height() / 2));
        QTest::mousePress(&qml.view(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        QTest::mouseMove(&qml.view(), ((from + to) / 2).toPoint());
        QTest::mouseMove(&qml.view(), to.toPoint());
        QTest::mouseRelease(&qml.view(), Qt::LeftButton, Qt::NoModifier, to.toPoint());
        qml.render();
        EXPECT_DOUBLE_EQ(shownPreview->property("hue").toDouble(), 360);
        EXPECT_EQ(shownPreview->property("hueColor").value<QColor>(), hueToColor(360));
        EXPECT_EQ(qml.findInWindow(QStringLiteral("hueValueLabel"))->property("text").toString(),
                  QStringLiteral("360°"));

        // All three rounds have moved the slider to 360 by now, so cancel and Escape must discard
        // a changed hue, not just an untouched one.
        switch (way) {
        case Way::cancel:
            test::click(qml.findInWindow(QStringLiteral("hueCancel")));
            break;
        case Way::escape:
            test::key(qml.view(), Qt::Key_Escape);
            break;
        case Way::apply:
            test::click(qml.findInWindow(QStringLiteral("hueApply")));
            break;
        }
        ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        if (way == Way::apply) {
            EXPECT_EQ(*result, std::optional<double>(360));
        } else {
            EXPECT_EQ(*result, std::nullopt) << int(way);
        }
        // The next round searches by the same object names, so a dialog still closing could be
        // mistaken for the new one.
        ASSERT_TRUE(test::waitUntil([&] { return qml.findInWindow(QStringLiteral("hueSliderControl")) == nullptr; }));
    }
}

}  // namespace
}  // namespace sorvantik
