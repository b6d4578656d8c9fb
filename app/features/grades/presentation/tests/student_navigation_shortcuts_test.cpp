/*
 * Sends key presses to a small QML scene and counts how often `StudentNavigationShortcuts` signals
 * the next or previous student. One wrapper has handlers that raise counters on the root item, a
 * second has none, and a text field lies outside both.
 */
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

TEST(StudentNavigationShortcutsTest, ArrowsInsideMoveBetweenStudentsOnlyWhereAViewHandlesThem)
{
    test::QmlView view;
    ASSERT_TRUE(
        view.load(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Sorvantik.Grades\n"
                             "Column {\n"
                             "  property int next: 0\n  property int previous: 0\n"
                             "  StudentNavigationShortcuts { id: handled; width: 200; height: 40\n"
                             "    onNextStudent: parent.next += 1\n    onPreviousStudent: parent.previous += 1\n"
                             "    Button { objectName: \"inside\"; text: \"1\" } }\n"
                             "  StudentNavigationShortcuts { width: 200; height: 40\n"
                             "    Button { objectName: \"unhandled\"; text: \"2\" } }\n"
                             "  TextField { objectName: \"outside\"; width: 200 } }")));
    QQuickItem* root = view.root();
    // Focus sits on a button inside the wrapper, so the keys have to reach the wrapper from its
    // child.
    view.find<QQuickItem>(QStringLiteral("inside"))->forceActiveFocus();
    test::key(view.view(), Qt::Key_Right);
    // Qt sets the keypad modifier on arrow keys on macOS, so this must count like a plain arrow.
    test::key(view.view(), Qt::Key_Right, Qt::KeypadModifier);
    test::key(view.view(), Qt::Key_Left);
    test::key(view.view(), Qt::Key_Right, Qt::ShiftModifier);
    test::key(view.view(), Qt::Key_Up);
    // Plain and keypad Right make 2 and Left makes 1; Shift+Right and Up add nothing.
    EXPECT_EQ(root->property("next").toInt(), 2);
    EXPECT_EQ(root->property("previous").toInt(), 1);
    // Without a handler the keys are left alone; outside the wrapper they never arrive.
    view.find<QQuickItem>(QStringLiteral("unhandled"))->forceActiveFocus();
    test::key(view.view(), Qt::Key_Right);
    view.find<QQuickItem>(QStringLiteral("outside"))->forceActiveFocus();
    test::key(view.view(), Qt::Key_Left);
    EXPECT_EQ(root->property("next").toInt(), 2);
    EXPECT_EQ(root->property("previous").toInt(), 1);
}

}  // namespace
}  // namespace sorvantik
