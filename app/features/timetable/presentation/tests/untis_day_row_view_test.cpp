/*
 * Loads small QML scenes holding the day cells of the timetable and checks the chips they draw for
 * a day's entries. The entries are built in C++ and reach the scene as the context property
 * dayEntries, which has to be set before the scene is loaded. The first test reads texts, fonts
 * and sizes off the rendered items. The second moves the focus with the Tab key and waits until
 * the tooltip of the focused chip is shown.
 */
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <functional>

// Declared by hand at global scope, because the function belongs to the QML module and not to this
// namespace.
void qml_register_types_Sorvantik_Timetable();

namespace sorvantik {
namespace {

// Taking the address makes the test binary refer to the module's registration, so that the linker
// keeps it and the import in the scenes below can be resolved.
[[maybe_unused]] const auto linkTimetableTypes = &qml_register_types_Sorvantik_Timetable;

UntisDayEntry entry(int startHour, const char* className, const char* subject, bool cancelled)
{
    UntisDayEntry entry;
    entry.date = CalendarDay::of(2024, 1, 10);
    // The hour sets both ends: 13 gives 13:05 to 14:20, the span that the expected texts spell
    // out.
    entry.timeSpan = ClockSpan(ClockTime::of(startHour, 5), ClockTime::of(startHour + 1, 20));
    entry.className = QString::fromLatin1(className);
    entry.subject = QString::fromUtf8(subject);
    entry.isCancelled = cancelled;
    return entry;
}

QList<QQuickItem*> labels(QQuickItem* from)
{
    QList<QQuickItem*> found;
    // The walk is a std::function because a lambda held in auto could not call itself by name. It
    // visits parents before children and siblings in order, which is why the tests may index the
    // result.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName() == QStringLiteral("untisChipLabel")) {
            found.append(at);
        }
        for (QQuickItem* child : at->childItems()) {
            walk(child);
        }
    };
    walk(from);
    return found;
}

TEST(UntisDayRowViewTest, ChipsShowTheEntriesPlainlyInRowsAndInFlowingLines)
{
    test::QmlView view(QSize(600, 400));
    const QVariantList entries{QVariant::fromValue(entry(13, "7b", "Physik", false)),
                               QVariant::fromValue(entry(15, "", "<b>Konferenz</b>", true)),
                               QVariant::fromValue(entry(16, "9c", "Chemie", false))};
    // The bindings look dayEntries up while the scene loads, so setting it later would leave them
    // with an unknown name.
    view.engine().rootContext()->setContextProperty(QStringLiteral("dayEntries"), entries);
    ASSERT_TRUE(view.load(QByteArray(R"(
import QtQuick
import Sorvantik.Timetable
Item {
    UntisDayColumnCell { objectName: "column"; width: 160; height: 78; entries: dayEntries }
    UntisDayWrap { objectName: "wrap"; y: 100; width: 300; entries: dayEntries }
    UntisDayWrap { objectName: "none"; y: 300; width: 300; entries: [] }
}
)")));
    view.render();
    QQuickItem* column = view.find<QQuickItem>(QStringLiteral("column"));
    const QList<QQuickItem*> rows = labels(column);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->property("text").toString(), QStringLiteral("13:05–14:20 · 7b · Physik"));
    // An empty class name drops out together with its separator, and the tags stay visible as
    // typed.
    EXPECT_EQ(rows[1]->property("text").toString(), QStringLiteral("15:05–16:20 · <b>Konferenz</b>"));
    EXPECT_EQ(rows[1]->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(rows[1]->property("font").value<QFont>().strikeOut());
    EXPECT_FALSE(rows[0]->property("font").value<QFont>().strikeOut());
    // One chip per 26-pixel row, the chips across the column less 4 on each side.
    EXPECT_DOUBLE_EQ(rows[2]->parentItem()->mapToItem(column, QPointF(0, 0)).y(), 52);
    EXPECT_DOUBLE_EQ(rows[2]->parentItem()->width(), 152);

    QQuickItem* wrap = view.find<QQuickItem>(QStringLiteral("wrap"));
    EXPECT_EQ(labels(wrap).size(), 3);
    EXPECT_GT(wrap->implicitHeight(), 22 + 12 - 1);
    QQuickItem* none = view.find<QQuickItem>(QStringLiteral("none"));
    EXPECT_FALSE(none->isVisible());
    // Without entries the wrap hides itself and asks for no height either.
    EXPECT_EQ(none->implicitHeight(), 0);
}

// Whether a shown item of the window (a tooltip is one) has that text.
bool textShown(QQuickItem* from, const QString& text)
{
    if (from->isVisible() && from->property("text").toString() == text && from->window() != nullptr) {
        return true;
    }
    for (QQuickItem* child : from->childItems()) {
        // A hidden child ends the search in its branch, so text below it does not count as shown.
        if (child->isVisible() && textShown(child, text)) {
            return true;
        }
    }
    return false;
}

// The keyboard reaches every chip in turn, and the focused chip shows its whole detail as its
// tooltip, as the pointer resting on it does.
TEST(UntisDayRowViewTest, TabReachesEachChipAndItsTooltipTellsTheWholeDetail)
{
    test::QmlView view(QSize(600, 400));
    UntisDayEntry first = entry(8, "7b", "D", false);
    first.roomName = QStringLiteral("R101");
    first.infoText = QStringLiteral("Bitte Atlas mitbringen");
    UntisDayEntry second = entry(10, "10c", "M", true);
    const QVariantList entries{QVariant::fromValue(first), QVariant::fromValue(second)};
    view.engine().rootContext()->setContextProperty(QStringLiteral("dayEntries"), entries);
    ASSERT_TRUE(view.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Timetable
Item {
    Button { objectName: "before"; focus: true; text: "Vorher" }
    UntisDayColumnCell { y: 60; width: 120; height: 52; entries: dayEntries }
}
)")));
    // Key focus belongs to the active window, so the window is activated before a key is sent.
    view.view().requestActivate();
    view.render();
    QQuickItem* content = view.view().contentItem();
    const QString firstDetail = QStringLiteral("08:05–09:20 · 7b · D · Raum R101 · Bitte Atlas mitbringen");
    const QString secondDetail = QStringLiteral("10:05–11:20 · 10c · M · Entfall");
    // Before the first Tab the focus is on the button, so the later match comes from the key
    // press.
    EXPECT_FALSE(textShown(content, firstDetail));
    test::key(view.view(), Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return textShown(content, firstDetail); }));
    EXPECT_NE(view.view().activeFocusItem()->objectName(), QStringLiteral("before"));
    test::key(view.view(), Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return textShown(content, secondDetail); }));
}

}  // namespace
}  // namespace sorvantik
