/*
 * Checks the class card in two stages: the function that derives its look from size, texts and
 * flags, and the QML card that shows it. The look tests start from one sample input and change a
 * single aspect at a time, so each expectation can be traced to its cause. The view tests load
 * cards into a window and read the named parts inside them for wrapping, clicks, keyboard focus
 * and behaviour in a grid. Plain values pass from input to look, so the first group needs no
 * window.
 */
#include "app/shared/widgets/inputs/class_accent_card_look.h"
#include "app/shared/widgets/inputs/class_accent_card_model.h"
#include "tests/support/qml_view.h"

#include <QTest>

#include <gtest/gtest.h>

// Has to stand in the global namespace, where the registration function is defined.
void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// The stored address is never read; it ties the QML type registration into this binary for the
// view tests.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

// A class overview tile: 24/16, padding 16, the school-year badge, stripe and options.
ClassAccentCardInput tile(std::optional<double> width, std::optional<double> height)
{
    // Without a width or a height the card counts as unbounded in that direction. The horizontal
    // padding is the sum of both sides, 16 and 16.
    ClassAccentCardInput input;
    input.title = QStringLiteral("5a");
    input.subtitle = QStringLiteral("Mathematik");
    input.badge = QStringLiteral("Schuljahr: 24/25");
    input.shortBadge = QStringLiteral("24/25");
    input.badgeBreakpoint = 420;
    input.showStripe = true;
    input.titleSize = 24;
    input.subtitleSize = 16;
    input.width = width;
    input.height = height;
    input.horizontalPadding = 32;
    return input;
}

TEST(ClassAccentCardLookTest, LayoutBadgeAndColoursFollowTheSpaceAndTheFlags)
{
    using Tone = CardTextTone;
    struct Case
    {
        const char* name;
        ClassAccentCardInput input;
        bool flat;
        std::optional<QString> badge;
        Tone title;
        Tone subtitle;
        bool showSubtitle;
    };
    // The breakpoint of 0 rules out the width rule as the reason for the short badge. What is left
    // is the fit: 150 less 20 of padding gives 130 for title and badge, too little for the long
    // text.
    auto narrowTimetableCell = [] {
        ClassAccentCardInput input = tile(150, 60);
        input.badge = QStringLiteral("Schuljahr: 2024/25 laufend");
        input.badgeBreakpoint = 0;
        input.titleSize = 16;
        input.subtitleSize = 12;
        input.horizontalPadding = 20;
        return input;
    };
    // At 100 wide the card would take the short badge; with none given, the long one has to stay.
    auto noShortBadge = [] {
        ClassAccentCardInput input = tile(100, std::nullopt);
        input.shortBadge.reset();
        return input;
    };
    // The stripe stays on here, so the outline colours can come from the strike-through alone.
    auto struck = [] {
        ClassAccentCardInput input = tile(600, std::nullopt);
        input.struckThrough = true;
        return input;
    };
    auto withBackground = [] {
        ClassAccentCardInput input = tile(600, std::nullopt);
        input.hasBackground = true;
        return input;
    };
    auto noStripe = [] {
        ClassAccentCardInput input = tile(600, std::nullopt);
        input.showStripe = false;
        return input;
    };
    // The subtitle is empty but its tone is still derived; the flag alone says that the second
    // line is left out.
    auto emptySubtitle = [] {
        ClassAccentCardInput input = tile(600, std::nullopt);
        input.subtitle.clear();
        return input;
    };
    // The boundaries are probed from both sides: 60 high is flat and 75 is not, 419 wide takes the
    // short badge and 420 the long one. An unbounded height is never flat, and an unbounded width
    // counts as wide.
    const Case cases[] = {
        {"60 high and wide: the long badge on the title's line", tile(600, 60), true,
         QStringLiteral("Schuljahr: 24/25"), Tone::normal, Tone::muted, true},
        {"60 high and narrow: the short badge on the title's line", tile(300, 60), true, QStringLiteral("24/25"),
         Tone::normal, Tone::muted, true},
        {"60 high, the long badge does not fit beside the title: the short one", narrowTimetableCell(), true,
         QStringLiteral("24/25"), Tone::normal, Tone::muted, true},
        {"75 high is not flat", tile(600, 75), false, QStringLiteral("Schuljahr: 24/25"), Tone::normal, Tone::muted,
         true},
        {"unbounded height is not flat", tile(600, std::nullopt), false, QStringLiteral("Schuljahr: 24/25"),
         Tone::normal, Tone::muted, true},
        {"419 wide: the bare label", tile(419, std::nullopt), false, QStringLiteral("24/25"), Tone::normal, Tone::muted,
         true},
        {"420 wide: the long badge", tile(420, std::nullopt), false, QStringLiteral("Schuljahr: 24/25"), Tone::normal,
         Tone::muted, true},
        {"unbounded width: the long badge", tile(std::nullopt, std::nullopt), false, QStringLiteral("Schuljahr: 24/25"),
         Tone::normal, Tone::muted, true},
        {"without a short badge always the badge", noShortBadge(), false, QStringLiteral("Schuljahr: 24/25"),
         Tone::normal, Tone::muted, true},
        {"struck through with a stripe: outline colours", struck(), false, QStringLiteral("Schuljahr: 24/25"),
         Tone::outline, Tone::outline, true},
        {"without a stripe: outline colours", noStripe(), false, QStringLiteral("Schuljahr: 24/25"), Tone::outline,
         Tone::outline, true},
        {"a background: both muted", withBackground(), false, QStringLiteral("Schuljahr: 24/25"), Tone::muted,
         Tone::muted, true},
        {"an empty subtitle: no second line", emptySubtitle(), false, QStringLiteral("Schuljahr: 24/25"), Tone::normal,
         Tone::muted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClassAccentCardLook look = classAccentCardLook(c.input);
        EXPECT_EQ(look.flat, c.flat);
        // Compared with `flat` on purpose: in these cases the badge moves to the title's line
        // exactly when the card is flat, so the table needs no column for it.
        EXPECT_EQ(look.badgeOnTitleLine, c.flat);
        EXPECT_EQ(look.badgeText, c.badge);
        EXPECT_EQ(look.titleTone, c.title);
        EXPECT_EQ(look.subtitleTone, c.subtitle);
        EXPECT_EQ(look.showSubtitle, c.showSubtitle);
    }
}

TEST(ClassAccentCardLookTest, FrameBadgeSizeAndFitting)
{
    // A card with no fixed height is set off by a hairline in the dark theme and by a shadow in
    // the light one.
    for (const bool dark : {false, true}) {
        ClassAccentCardInput input = tile(600, std::nullopt);
        input.dark = dark;
        ClassAccentCardLook look = classAccentCardLook(input);
        EXPECT_EQ(look.hairline, dark);
        EXPECT_EQ(look.shadow, !dark);
        input.height = 60;  // flat: no hairline
        EXPECT_FALSE(classAccentCardLook(input).hairline);
        input.hasBackground = true;  // with a background neither, in both themes
        // The height is cleared again so that flatness cannot be what removes the hairline in the
        // next check.
        input.height.reset();
        look = classAccentCardLook(input);
        EXPECT_FALSE(look.hairline);
        EXPECT_FALSE(look.shadow);
    }
    // The badge is 2 smaller than the subtitle but not below 9: 16 gives 14, 11 gives 9, and 8
    // would give 6 and is raised to 9.
    for (const auto& [subtitle, badge] :
         {std::pair{16.0, 14.0}, std::pair{12.0, 10.0}, std::pair{11.0, 9.0}, std::pair{8.0, 9.0}}) {
        ClassAccentCardInput input = tile(600, std::nullopt);
        input.subtitleSize = subtitle;
        EXPECT_DOUBLE_EQ(classAccentCardLook(input).badgeSize, badge) << subtitle;
    }
    ClassAccentCardInput noBadge = tile(600, 60);
    // The short badge is still set here; without the main badge it must not appear in its place.
    noBadge.badge.reset();
    EXPECT_FALSE(classAccentCardLook(noBadge).badgeText.has_value());

    const QFont font = classAccentBadgeFont(10, 1);
    // The width is measured with the same font, so the limits below hold whatever font the machine
    // supplies.
    const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("24/25"));
    EXPECT_TRUE(passtIn(QStringLiteral("24/25"), std::nullopt, font));
    // The badge needs 12 beyond its text: exactly that much fits, half a unit less does not. No
    // width at all means there is no limit.
    EXPECT_TRUE(passtIn(QStringLiteral("24/25"), width + 12, font));
    EXPECT_FALSE(passtIn(QStringLiteral("24/25"), width + 11.5, font));
    // Larger text scaling needs more room.
    EXPECT_FALSE(passtIn(QStringLiteral("24/25"), width + 12, classAccentBadgeFont(10, 1.5)));
}

// A school trip over six periods in a narrow lane shows its text whole over the lines its height
// leaves; a card one period high keeps it on one line, cut, as before.
TEST(ClassAccentCardViewTest, ATallNarrowCardWrapsItsSecondLineInsteadOfCuttingIt)
{
    test::QmlView qml(QSize(400, 600));
    // Both cards share one inline component and differ in height alone, so the wrapping can have
    // no other cause. `availableHeight` is bound to the height because the card decides by the
    // space it is given.
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Row {
    component Trip: ClassAccentCard {
        width: 76
        title: "5a"
        subtitle: "Wandertag · 1.–6."
        badge: "EREIGNIS"
        shortBadge: "EREIGN."
        titleSize: 16
        subtitleSize: 12
        horizontalPadding: 10
        verticalPadding: 6
        availableHeight: height
    }
    Trip { objectName: "tall"; height: 420 }
    Trip { objectName: "short"; height: 70 }
}
)")));
    // Line count and truncation are results of the text layout, so a frame is rendered before they
    // are read.
    qml.render();
    QQuickItem* tall = test::findItem(qml.find(QStringLiteral("tall")), QStringLiteral("cardSubtitle"));
    QQuickItem* flat = test::findItem(qml.find(QStringLiteral("short")), QStringLiteral("cardSubtitle"));
    ASSERT_NE(tall, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(tall->property("truncated").toBool());
    EXPECT_GT(tall->property("lineCount").toInt(), 1);
    // One line and truncated together mean that the text was cut, not that it happened to fit.
    EXPECT_TRUE(flat->property("truncated").toBool());
    EXPECT_EQ(flat->property("lineCount").toInt(), 1);
}

TEST(ClassAccentCardViewTest, RightClickAndOptionsReachOnMoreOnlyWhenGivenAndTheTitleIsPlainText)
{
    test::QmlView qml(QSize(700, 400));
    // The title contains markup to show that it is not interpreted. The second card asks for the
    // options button but gives no `onMore`, which is the case the last clicks test.
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Column {
    property int mores: 0
    property int taps: 0
    property point tappedAt
    spacing: 10
    ClassAccentCard {
        objectName: "withMore"
        width: 500
        title: "<i>5a</i>"
        subtitle: "Mathematik"
        accent: "#3366cc"
        badge: "Schuljahr: 24/25"
        shortBadge: "24/25"
        badgeBreakpoint: 420
        titleSize: 24
        subtitleSize: 16
        showStripe: true
        showOptionsButton: true
        statusDot: StatusDot { objectName: "dot"; color: "red"; filled: false }
        onTap: () => parent.taps++
        onTapUp: (position) => parent.tappedAt = position
        onMore: () => parent.mores++
    }
    ClassAccentCard {
        objectName: "withoutMore"
        width: 500
        title: "6b"
        showOptionsButton: true
        onTap: () => parent.taps++
    }
}
)")));
    // The Tab and Return at the end need an active window.
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    QQuickItem* withMore = qml.find(QStringLiteral("withMore"));
    QQuickItem* withoutMore = qml.find(QStringLiteral("withoutMore"));
    ASSERT_NE(withMore, nullptr);
    ASSERT_NE(withoutMore, nullptr);

    QQuickItem* title = test::findItem(withMore, QStringLiteral("cardTitle"));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("<i>5a</i>"));
    // The `text` property holds the raw string in any format, so the format is checked as well; it
    // is what keeps the tags from being rendered.
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
    // The card is 500 wide, above its breakpoint of 420, so the long badge is due.
    EXPECT_EQ(test::findItem(withMore, QStringLiteral("cardBadge"))->property("text").toString(),
              QStringLiteral("Schuljahr: 24/25"));
    EXPECT_TRUE(test::findItem(withMore, QStringLiteral("cardSubtitle"))->isVisible());
    EXPECT_FALSE(test::findItem(withoutMore, QStringLiteral("cardSubtitle"))->isVisible());
    // The dot is looked up in the whole window and then checked to lie within the card, which
    // shows that the card took in the item handed to it.
    QQuickItem* dot = qml.findInWindow(QStringLiteral("dot"));
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(withMore->isAncestorOf(dot));
    // The right edge of the dot is 5 short of the card's 500.
    EXPECT_DOUBLE_EQ(dot->mapToItem(withMore, QPointF(dot->width(), 0)).x(), 495);

    // The point is given in the card's coordinates and mapped to the scene for the click;
    // `onTapUp` must later report the same (100, 20).
    const QPointF centre = withMore->mapToScene(QPointF(100, 20));
    QTest::mouseClick(&qml.view(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
    EXPECT_EQ(qml.root()->property("mores").toInt(), 1);
    // A right click opens the options and must not count as a tap too.
    EXPECT_EQ(qml.root()->property("taps").toInt(), 0);
    QQuickItem* options = test::findItem(withMore, QStringLiteral("cardOptions"));
    ASSERT_TRUE(options->isVisible());
    test::click(options);
    // The button and the right click lead to the same handler, so the count goes from 1 to 2.
    EXPECT_EQ(qml.root()->property("mores").toInt(), 2);

    QTest::mouseClick(&qml.view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_EQ(qml.root()->property("taps").toInt(), 1);
    EXPECT_EQ(qml.root()->property("tappedAt").toPointF(), QPointF(100, 20));

    // The button stays hidden although `showOptionsButton` is true, since there is nothing it
    // could call; a right click likewise leaves the count at 2.
    EXPECT_FALSE(test::findItem(withoutMore, QStringLiteral("cardOptions"))->isVisible());
    QTest::mouseClick(&qml.view(), Qt::RightButton, Qt::NoModifier,
                      withoutMore->mapToScene(QPointF(100, 20)).toPoint());
    EXPECT_EQ(qml.root()->property("mores").toInt(), 2);

    // Tab brings the keyboard focus and its ring; Return taps.
    QQuickItem* ring = test::findItem(withMore, QStringLiteral("cardFocusRing"));
    // The card has been clicked by now, yet no ring shows: the mouse does not bring it up, Tab
    // does.
    EXPECT_FALSE(ring->isVisible());
    test::key(qml.view(), Qt::Key_Tab);
    qml.render();
    EXPECT_TRUE(ring->isVisible());
    // The focus lies on an item inside the card, not on the card, whose object name is `withMore`.
    EXPECT_EQ(qml.view().activeFocusItem()->objectName(), QStringLiteral("ClassAccentCard <i>5a</i>"));
    test::key(qml.view(), Qt::Key_Return);
    EXPECT_EQ(qml.root()->property("taps").toInt(), 2);
}

// Cards in a grid layout that sizes them by their content and hands their height back as the
// space they have (short ones put the badge on the title line, tall ones below it) log no
// binding loop while the grid lays them out and changes width; the view fails on any warning.
TEST(ClassAccentCardViewTest, CardsSizedByAGridLayOutWithoutABindingLoop)
{
    test::QmlView qml(QSize(900, 600));
    // The first three cards have a small title and no subtitle, the last three a large title and a
    // subtitle, so the two rows differ in height. Binding `availableHeight` to the height the grid
    // assigns closes the circle in which a loop could arise: the content sets the height, and the
    // height sets the badge's place.
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Layouts
import Sorvantik.Widgets
Item {
GridLayout {
    objectName: "grid"
    columns: 3
    width: 700
    Repeater {
        model: 6
        ClassAccentCard {
            required property int index
            objectName: "gridCard" + index
            Layout.fillWidth: true
            Layout.fillHeight: true
            availableHeight: height
            title: "5" + index
            subtitle: index >= 3 ? "Mathematik" : ""
            showStripe: true
            badge: "Schuljahr: 24/25"
            shortBadge: "24/25"
            badgeBreakpoint: 420
            titleSize: index < 3 ? 12 : 24
        }
    }
}
}
)")));
    QQuickItem* grid = qml.find(QStringLiteral("grid"));
    ASSERT_NE(grid, nullptr);
    // The grid starts at 700, shrinks to 320 and grows to 900. A frame is rendered after each
    // change so that the bindings settle, or warn, at that width.
    for (const double width : {700.0, 320.0, 900.0}) {
        grid->setWidth(width);
        qml.render();
    }
    // Short cards: the badge on the title line; tall ones: below.
    QQuickItem* shortCard = qml.findInWindow(QStringLiteral("gridCard0"));
    QQuickItem* tallCard = qml.findInWindow(QStringLiteral("gridCard5"));
    ASSERT_NE(shortCard, nullptr);
    ASSERT_NE(tallCard, nullptr);
    // The badge has a separate item for each place, and the visible one tells which layout the
    // card chose.
    EXPECT_TRUE(test::findItem(shortCard, QStringLiteral("cardBadgeInline"))->isVisible());
    EXPECT_TRUE(test::findItem(tallCard, QStringLiteral("cardBadge"))->isVisible());
}

}  // namespace
}  // namespace sorvantik
