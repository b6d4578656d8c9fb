/*
 * Loads small QML scenes into a window, drives them with keys, mouse and property changes, and
 * reads the outcome from the items' properties. Each test builds its own view, so nothing carries
 * over from one test to the next. Controls are found by objectName and get the focus before keys
 * are sent to them. Opening, sliding and scrolling take time, so those results are awaited rather
 * than read at once. The colour checks work out contrast ratios from item properties and compare
 * no pixels.
 */
#include "app/core/theme/app_theme.h"
#include "app/core/theme/theme.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QQuickStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sorvantik {
namespace {

// The app's own Controls style: its buttons press on Enter and Return as on Space, and its
// labels show text as it is, never as HTML.
TEST(StyleViewTest, ButtonsPressOnEnterReturnAndSpace)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
Item {
    property int presses: 0
    property int rounds: 0
    property int tabs: 0
    Column {
        Button { objectName: "button"; text: "Speichern"; highlighted: true; onClicked: presses++ }
        RoundButton { objectName: "round"; text: "+"; onClicked: rounds++ }
        TabButton { objectName: "tab"; text: "Woche"; onClicked: tabs++ }
    }
}
)")));
    // Checked first, because under another style the key presses below would say nothing about the
    // app's own controls.
    EXPECT_EQ(QQuickStyle::name(), QStringLiteral("SorvantikStyle"));
    struct Case
    {
        const char* control;
        const char* counter;
    };
    for (const Case& c : {Case{"button", "presses"}, Case{"round", "rounds"}, Case{"tab", "tabs"}}) {
        QQuickItem* control = qml.find(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        // Key events go to the item with active focus, so the test waits until the control has it.
        // The reason is the one that keyboard navigation gives.
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return control->hasActiveFocus(); }));
        // Return on the main block and Enter on the keypad are separate key codes in Qt, so both
        // are sent.
        test::key(qml.view(), Qt::Key_Return);
        test::key(qml.view(), Qt::Key_Enter);
        test::key(qml.view(), Qt::Key_Space);
        // The counters start at 0 and belong to one control each, so 3 stands for one click per
        // key.
        EXPECT_EQ(qml.root()->property(c.counter).toInt(), 3) << c.control;
    }
}

TEST(StyleViewTest, LabelsShowPlainTextAndControlsFollowTheTheme)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
Column {
    property color primary: Theme.color.primary
    Label { objectName: "label"; text: "<b>Anna</b> & <i>Ben</i>" }
    Button { objectName: "raised"; text: "OK"; highlighted: true }
    TextField { objectName: "field"; placeholderText: "Name" }
    Frame { objectName: "card"; width: 100; height: 40 }
}
)")));
    QQuickItem* label = qml.find(QStringLiteral("label"));
    EXPECT_EQ(label->property("textFormat").toInt(), 0);  // Text.PlainText
    EXPECT_EQ(label->property("font").value<QFont>().family(), QStringLiteral("Roboto"));
    QQuickItem* raised = qml.find(QStringLiteral("raised"));
    const QFont buttonFont = raised->property("font").value<QFont>();
    EXPECT_EQ(buttonFont.pixelSize(), 16);
    EXPECT_EQ(buttonFont.weight(), QFont::Bold);
    // The property arrives as a variant, and the conversion gives null if it holds no item; hence
    // the assertion before the first use.
    auto* background = raised->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    // The scene binds `primary` to the theme, so the button is compared with the live theme colour
    // and not with a literal that a new accent would outdate.
    EXPECT_EQ(background->property("color").value<QColor>(), qml.root()->property("primary").value<QColor>());
    EXPECT_EQ(background->height(), 40);
    auto* fieldBackground = qml.find(QStringLiteral("field"))->property("background").value<QQuickItem*>();
    EXPECT_EQ(fieldBackground->property("radius").toReal(), 12);
    auto* cardBackground = qml.find(QStringLiteral("card"))->property("background").value<QQuickItem*>();
    EXPECT_EQ(cardBackground->property("color").value<QColor>(), QColor(Qt::white));  // low container, light
    EXPECT_EQ(cardBackground->property("radius").toReal(), 12);
}

}  // namespace
}  // namespace sorvantik

namespace sorvantik {
namespace {

// A multi-line field shows its label like a one-line field: inside while empty, above the text
// once there is any; the text starts below it.
TEST(StyleViewTest, AMultiLineFieldKeepsItsLabelAboveTheText)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
Column {
    width: 400
    TextArea { objectName: "words"; width: 400; placeholderText: "Deine 12 Wörter" }
    TextField { objectName: "other" }
}
)")));
    auto* field = qml.find(QStringLiteral("words"));
    ASSERT_NE(field, nullptr);
    // The label is part of the control and not of the scene above, so it is searched for below the
    // field.
    QQuickItem* label = test::findItem(field, QStringLiteral("fieldLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Deine 12 Wörter"));
    EXPECT_TRUE(label->isVisible());
    // The resting place in the empty field is measured and not assumed; it serves as the reference
    // for the move below.
    const qreal inside = label->y();

    field->setProperty("text", QStringLiteral("apfel birne"));
    // The label has to leave its resting place and also arrive near the top edge. The first
    // condition alone would hold as soon as a slide begins.
    ASSERT_TRUE(test::waitUntil([&] { return label->y() < inside && label->y() <= 6; }));
    EXPECT_TRUE(label->isVisible());
    // The text starts at the top padding, so the label's lower edge must not reach beyond it.
    EXPECT_LE(label->y() + label->height(), field->property("topPadding").toReal());
}

// Tab and Shift+Tab leave a multi-line field for the next and the previous element, and type no tab.
// Return adds a line; Ctrl+Return runs the field's action, or moves on like Tab without one.
TEST(StyleViewTest, TabLeavesAMultiLineField)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
Column {
    property int submits: 0
    TextField { objectName: "before" }
    TextArea { objectName: "words"; width: 400; placeholderText: "Deine 12 Wörter" }
    Button { objectName: "after"; text: "Wörter prüfen" }
    TextArea { objectName: "submitting"; width: 400; submitAction: () => parent.submits++ }
}
)")));
    QQuickItem* before = qml.find(QStringLiteral("before"));
    QQuickItem* words = qml.find(QStringLiteral("words"));
    QQuickItem* after = qml.find(QStringLiteral("after"));
    ASSERT_TRUE(before != nullptr && words != nullptr && after != nullptr);
    words->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return words->hasActiveFocus(); }));
    // The focus order follows the order in the scene: before, words, after, submitting.
    test::key(qml.view(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasActiveFocus());
    words->forceActiveFocus(Qt::TabFocusReason);
    // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set.
    test::key(qml.view(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasActiveFocus());
    // Checked after both directions, so a tab character typed by either key would show up here.
    EXPECT_EQ(words->property("text").toString(), QString());

    words->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&qml.view(), 'a');
    test::key(qml.view(), Qt::Key_Return);
    EXPECT_EQ(words->property("text").toString(), QStringLiteral("a\n"));
    // This field has no submitAction, so Ctrl+Return moves the focus on. The text must still hold
    // just the one line break from the plain Return.
    test::key(qml.view(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(after->hasActiveFocus());
    EXPECT_EQ(words->property("text").toString(), QStringLiteral("a\n"));

    QQuickItem* submitting = qml.find(QStringLiteral("submitting"));
    submitting->forceActiveFocus(Qt::TabFocusReason);
    // Uses the keypad's Enter where the field above got Return, so the Ctrl shortcut is covered
    // for both keys.
    test::key(qml.view(), Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(qml.root()->property("submits").toInt(), 1);
    // Running the action keeps the focus in the field and adds no line break, unlike the move to
    // the next element above.
    EXPECT_TRUE(submitting->hasActiveFocus());
    EXPECT_EQ(submitting->property("text").toString(), QString());
}

// An open dropdown list marks the current entry, or the first while none is chosen: Space opens
// it, Return takes the marked entry.
TEST(StyleViewTest, AnOpenDropdownListMarksAnEntryForReturn)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
Column {
    ComboBox { objectName: "none"; width: 240; model: ["Deutschland", "Österreich", "Schweiz"]; currentIndex: -1 }
    ComboBox { objectName: "chosen"; width: 240; model: ["Deutschland", "Österreich", "Schweiz"]; currentIndex: 2 }
}
)")));
    // Activation is asynchronous and up to the window system, so the test waits for it before it
    // sends keys.
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
    // With no current entry the list marks row 0, and Return moves currentIndex from -1 to 0. With
    // entry 2 chosen, row 2 is marked and Return leaves it chosen.
    const struct
    {
        const char* name;
        int highlighted;
        int after;
    } cases[] = {{"none", 0, 0}, {"chosen", 2, 2}};
    for (const auto& c : cases) {
        QQuickItem* box = qml.find(QString::fromLatin1(c.name));
        box->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return box->hasActiveFocus(); }));
        test::key(qml.view(), Qt::Key_Space);
        // `opened` turns true only when the opening transition is over, whereas `visible` is
        // already true while it runs.
        ASSERT_TRUE(test::waitUntil([&] {
            return box->property("popup").value<QObject*>()->property("opened").toBool();
        })) << c.name;
        EXPECT_EQ(box->property("highlightedIndex").toInt(), c.highlighted) << c.name;
        test::key(qml.view(), Qt::Key_Return);
        EXPECT_EQ(box->property("currentIndex").toInt(), c.after) << c.name;
    }
}

// A field's label slides as its text comes and goes; in a read-only field, whose text a busy form
// changes (the sign-in empties the password as it takes it), it moves at once, so no frames are
// drawn for it beside the form's work.
TEST(StyleViewTest, AReadOnlyFieldMovesItsLabelWithoutASlide)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
Column {
    width: 400
    TextField { objectName: "line"; width: 400; placeholderText: "Passwort"; text: "geheim" }
    TextArea { objectName: "area"; width: 400; placeholderText: "Deine 12 Wörter"; text: "apfel" }
}
)")));
    struct Case
    {
        const char* field;
        bool readOnly;
    };
    // The scene is shared by the four cases, and each field runs editable first and then
    // read-only.
    for (const Case& c : {Case{"line", false}, Case{"line", true}, Case{"area", false}, Case{"area", true}}) {
        SCOPED_TRACE(std::string(c.field) + (c.readOnly ? " read-only" : " editable"));
        QQuickItem* field = qml.find(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        QQuickItem* label = test::findItem(field, QStringLiteral("fieldLabel"));
        ASSERT_NE(label, nullptr);
        // Brings the field back to one starting state whatever the previous case left: editable,
        // filled, and with the label at rest at 6.
        field->setProperty("readOnly", false);
        field->setProperty("text", QStringLiteral("geheim"));
        ASSERT_TRUE(test::waitUntil([&] { return label->y() == 6; }));
        // Has to come before the text is cleared, because the change of text is what sets the
        // label moving, and the field must be read-only by then.
        field->setProperty("readOnly", c.readOnly);
        // Nothing may wait between this line and the next check. Once the event loop runs, a slide
        // could leave its starting point, and the two kinds of field would look alike.
        field->setProperty("text", QString());
        // A slide starts where the label was; a move without one is over at once.
        EXPECT_EQ(label->y() == 6, !c.readOnly);
        // Both kinds end in the same state, with the label back down inside the empty field; they
        // differ just in how they get there.
        EXPECT_TRUE(test::waitUntil([&] { return label->y() > 6; }));
    }
}

// Lists scroll when dragged with the mouse, not only by touch.
TEST(StyleViewTest, DraggingAListWithTheMouseScrollsIt)
{
    // A hundred rows of 30 pixels make 3000 pixels of content in a view 300 high, so there is
    // plenty to scroll.
    test::QmlView qml(QSize(300, 300));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
ListView {
    model: 100
    delegate: Label { text: "Zeile " + index; height: 30 }
}
)")));
    auto* list = qml.root();
    ASSERT_EQ(list->property("contentY").toReal(), 0);
    QPoint at(150, 250);
    QTest::mousePress(&qml.view(), Qt::LeftButton, Qt::NoModifier, at);
    // Ten steps of 20 pixels take the pointer from y 250 up to 50, which stays inside the window.
    // The delay of 16 ms per step spreads the moves out like a real drag.
    for (int step = 0; step < 10; ++step) {
        at.ry() -= 20;
        QTest::mouseMove(&qml.view(), at, 16);
    }
    QTest::mouseRelease(&qml.view(), Qt::LeftButton, Qt::NoModifier, at);
    // The pointer travels 200 pixels, but a drag counts only once it passes a start distance, so
    // the list may scroll less. 50 leaves room for that and still rules out a list that stands
    // still.
    EXPECT_TRUE(test::waitUntil([&] { return list->property("contentY").toReal() > 50; }));
}

}  // namespace
}  // namespace sorvantik

namespace sorvantik {
namespace {

// WCAG contrast of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance: each channel is first made linear, with a straight piece for very dark
    // values and a power curve above it, then weighted. Green counts most and blue least.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour seen where `top` (possibly translucent) lies over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground)
{
    // Mixes each channel by the alpha of the upper colour: black at alpha 0.5 over white gives 0.5
    // per channel. The result is opaque, as contrast() needs it.
    const double alpha = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

// Reads the property by name, so it serves rectangles and text items alike. The object must not be
// null; one without a `color` gives an invalid colour and no error.
QColor colorOf(const QObject* object)
{
    return object->property("color").value<QColor>();
}

// The ground a control's text lies on: its own background where that shows, over the ground around it.
QColor groundOf(const QQuickItem* control, const QColor& around)
{
    const auto* background = control->property("background").value<QQuickItem*>();
    // A control without a background, or with a hidden one, lets the ground around it show
    // through.
    if (background == nullptr || !background->isVisible()) {
        return around;
    }
    return over(colorOf(background), around);
}

// The rows of an open combo box's list.
QList<QQuickItem*> rowsOf(QQuickItem* combo)
{
    // Goes down two levels: the popup's content is the list view, and the list view's own content
    // item is the parent of the rows.
    auto* popup = combo->property("popup").value<QObject*>();
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    auto* content = list->property("contentItem").value<QQuickItem*>();
    QList<QQuickItem*> rows;
    for (QQuickItem* child : content->childItems()) {
        // A list's content item can hold other children than rows; having a `highlighted` property
        // is what marks a row here.
        if (child->property("highlighted").isValid()) {
            rows.append(child);
        }
    }
    return rows;
}

// Combo boxes, menus and switches set their text against their own ground in both themes, also in
// pop-ups, which the palette of the app's root does not reach, and on the highlighted entry.
TEST(StyleViewTest, PopupsMenusAndSwitchesReadInTheLightAndTheDarkTheme)
{
    test::QmlView qml(QSize(600, 700));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
Pane {
    property var theme: Theme
    property alias menu: menu
    property alias dialog: dialog
    // As the app's root sets it.
    palette.window: Theme.color.surface
    palette.base: Theme.color.surfaceContainerHighest
    palette.windowText: Theme.color.onSurface
    palette.text: Theme.color.onSurface
    palette.buttonText: Theme.color.onSurface
    palette.button: Theme.color.surfaceContainerHigh
    palette.highlight: Theme.color.primary
    palette.highlightedText: Theme.color.onPrimary
    Column {
        spacing: 8
        ComboBox { objectName: "plain"; width: 240; model: ["Noten 1–6", "Punkte 0–15", "Tendenz"] }
        ComboBox {
            objectName: "labelled"
            width: 240
            model: ["5a", "5b", "6c"]
            delegate: ItemDelegate {
                required property string modelData
                required property int index
                width: ListView.view ? ListView.view.width : implicitWidth
                highlighted: ListView.view ? ListView.view.currentIndex === index : false
                contentItem: Label { text: modelData }
            }
        }
        Button { objectName: "opener"; text: "2024/25"; onClicked: menu.open() }
        Switch { objectName: "pageSwitch"; text: "Anders im zweiten Halbjahr" }
    }
    Menu {
        id: menu
        y: 200
        MenuItem { objectName: "yearNow"; text: "2024/25"; checkable: true; checked: true; highlighted: true }
        MenuItem { objectName: "yearNext"; text: "2025/26" }
    }
    Popup {
        id: dialog
        y: 300
        background: Rectangle { color: Theme.color.surfaceContainerHigh }
        Column {
            Switch { objectName: "dialogSwitch"; text: "Anders im zweiten Halbjahr" }
            CheckBox { objectName: "dialogCheck"; text: "Mitnehmen"; checked: true }
        }
    }
}
)")));
    // The scene hands the theme object out through a property, so the test can switch the very
    // object its colours are bound to.
    Theme* theme = qml.root()->property("theme").value<Theme*>();
    ASSERT_NE(theme, nullptr);
    qml.view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));

    // One scene goes through both themes. That way the second round also shows that controls which
    // have already been opened once take on the new colours.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dunkel" : "hell");
        theme->show(dark ? AppTheme::darkTheme(0xFF007AFF) : AppTheme::lightTheme(0xFF007AFF), false);
        // Read after the switch, so it is the surface of the theme now shown.
        const QColor surface = theme->color()->value(QStringLiteral("surface")).value<QColor>();

        // "plain" uses the rows of the style, while "labelled" brings its own row with a Label
        // inside, whose text colour has to fit as well.
        for (const char* name : {"plain", "labelled"}) {
            SCOPED_TRACE(name);
            QQuickItem* combo = qml.find(QString::fromLatin1(name));
            combo->forceActiveFocus(Qt::TabFocusReason);
            // The popup is known here just as a QObject, so its open() is called by name.
            QMetaObject::invokeMethod(combo->property("popup").value<QObject*>(), "open");
            // The list creates its rows while it opens, and a check on a half-filled list would
            // pass over the missing ones.
            ASSERT_TRUE(test::waitUntil([&] { return rowsOf(combo).size() == 3; }));
            test::key(qml.view(), Qt::Key_Down);  // highlights an entry
            qml.render();
            const QColor listGround =
                colorOf(combo->property("popup").value<QObject*>()->property("background").value<QQuickItem*>());
            EXPECT_GE(contrast(listGround, surface), 1.0);
            int highlighted = 0;
            for (QQuickItem* row : rowsOf(combo)) {
                highlighted += row->property("highlighted").toBool() ? 1 : 0;
                const QColor text = colorOf(row->property("contentItem").value<QQuickItem*>());
                // 4.5 is the WCAG minimum for text of normal size. The ground is worked out per
                // row, because the highlighted row can bring its own background while the others
                // show the list's.
                EXPECT_GE(contrast(text, groundOf(row, listGround)), 4.5)
                    << row->property("highlighted").toBool() << " " << text.name().toStdString() << " auf "
                    << groundOf(row, listGround).name().toStdString();
            }
            // Without this count the loop could pass without having measured a highlighted row at
            // all.
            EXPECT_EQ(highlighted, 1);
            auto* list = combo->property("popup").value<QObject*>();
            QMetaObject::invokeMethod(list, "close");
            // A closing popup can stay visible for a while, so the test waits before it turns to
            // the next control.
            ASSERT_TRUE(test::waitUntil([&] { return !list->property("visible").toBool(); }));
        }

        auto* menu = qml.root()->property("menu").value<QObject*>();
        QMetaObject::invokeMethod(menu, "open");
        QQuickItem* yearNow = nullptr;
        // Searched anew on each try and kept once found. The entries of a popup hang in the
        // window's overlay and not below the scene's root, hence the search through the window.
        ASSERT_TRUE(test::waitUntil([&] {
            return (yearNow = qml.findInWindow(QStringLiteral("yearNow"))) != nullptr && yearNow->isVisible();
        }));
        const QColor menuGround = colorOf(menu->property("background").value<QQuickItem*>());
        // One entry is highlighted and checked, the other is plain, so both looks are measured
        // against the ground they lie on.
        for (const char* name : {"yearNow", "yearNext"}) {
            QQuickItem* entry = qml.findInWindow(QString::fromLatin1(name));
            EXPECT_GE(
                contrast(colorOf(entry->property("contentItem").value<QQuickItem*>()), groundOf(entry, menuGround)),
                4.5)
                << name;
        }
        QMetaObject::invokeMethod(menu, "close");

        auto* dialog = qml.root()->property("dialog").value<QObject*>();
        QMetaObject::invokeMethod(dialog, "open");
        QQuickItem* dialogSwitch = nullptr;
        // Waits for the first control of the popup; the check box sits in the same popup and is
        // then looked up without a wait of its own.
        ASSERT_TRUE(test::waitUntil([&] {
            return (dialogSwitch = qml.findInWindow(QStringLiteral("dialogSwitch"))) != nullptr
                   && dialogSwitch->isVisible();
        }));
        const QColor dialogGround = colorOf(dialog->property("background").value<QQuickItem*>());
        for (QQuickItem* control : {dialogSwitch, qml.findInWindow(QStringLiteral("dialogCheck"))}) {
            // Compared with the popup's own ground and not with the page's surface, since the two
            // colours can differ.
            EXPECT_GE(contrast(colorOf(control->property("contentItem").value<QQuickItem*>()), dialogGround), 4.5)
                << control->objectName().toStdString();
        }
        // The counterpart outside any popup: the same kind of switch directly on the page, whose
        // ground the scene's palette sets to the surface colour.
        QQuickItem* pageSwitch = qml.find(QStringLiteral("pageSwitch"));
        EXPECT_GE(contrast(colorOf(pageSwitch->property("contentItem").value<QQuickItem*>()), surface), 4.5);
        QMetaObject::invokeMethod(dialog, "close");
        qml.render();
    }
}

}  // namespace
}  // namespace sorvantik
