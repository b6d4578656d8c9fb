/*
 * Checks which key presses turn into grade intents, by sending key events straight to binding
 * tables without a window or focus. The digit table is built from a list of grade options, so its
 * content follows their labels; the delete table is fixed and shared. A dispatch yields the intent
 * of the matching binding, or nothing when no binding fits the key, its modifiers and the event
 * type.
 */
#include "app/core/presentation/keyboard/shortcut_catalogue.h"
#include "app/features/grades/presentation/grade_delete_shortcuts.h"
#include "app/features/grades/presentation/grade_digit_shortcuts.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Takes labels and values separately, so a test can give two options the same label and still tell
// them apart by value.
QList<GradeOption> labelled(std::initializer_list<std::pair<const char*, int>> options)
{
    QList<GradeOption> list;
    for (const auto& [label, value] : options) {
        list.append(GradeOption{QString::fromUtf8(label), Decimal(value)});
    }
    return list;
}

std::optional<ShortcutIntent> press(const ShortcutBindings& bindings, int key, Qt::KeyboardModifiers modifiers = {})
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return bindings.dispatch(event);
}

TEST(GradeDigitShortcutsTest, BindsEachSingleDigitLabelOnTheMainRowAndTheKeypad)
{
    struct Case
    {
        const char* name;
        QList<GradeOption> options;
        // Digit key 0–9 → the label it enters, or empty for none.
        std::array<const char*, 10> expected;
    };
    const QList<GradeOption> points = GradingSystemRegistry::fromId(QStringLiteral("punkte_0_15"))->options();
    // "10" gets no key because a key enters one digit. The Arabic-Indic three gets none either,
    // although Unicode counts it as a digit.
    const Case cases[] = {
        {"labels 1 to 6",
         GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"))->options(),
         {"", "1", "2", "3", "4", "5", "6", "", "", ""}},
        {"labels 0 to 15: only 0 to 9", points, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"a duplicate digit: the first wins",
         labelled({{"2", 20}, {"3", 30}, {"2", 99}}),
         {"", "", "2", "3", "", "", "", "", "", ""}},
        {"signs, symbols and two digits get no key",
         labelled({{"2+", 1}, {"-", 2}, {"10", 3}, {"", 4}, {"٣", 5}}),
         {"", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        const ShortcutBindings bindings = GradeDigitShortcuts::bindings(c.options);
        for (int digit = 0; digit <= 9; ++digit) {
            // A keypad digit arrives with the same key code as the main row and differs only in
            // KeypadModifier.
            for (const Qt::KeyboardModifiers modifiers :
                 {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
                // Qt numbers the digit keys consecutively from Key_0, so adding the digit gives
                // its key.
                const std::optional<ShortcutIntent> intent = press(bindings, Qt::Key_0 + digit, modifiers);
                const QString expected = QString::fromUtf8(c.expected[digit]);
                if (expected.isEmpty()) {
                    EXPECT_FALSE(intent) << c.name << " digit " << digit;
                    continue;
                }
                ASSERT_TRUE(intent) << c.name << " digit " << digit;
                const auto* select = std::get_if<SelectGradeIntent>(&*intent);
                // Must hold before select is dereferenced; get_if gives null for any other intent.
                ASSERT_TRUE(select) << c.name;
                EXPECT_EQ(select->label, expected) << c.name;
                // The search stops at the first option with that label: of the two labelled "2" it
                // expects the value 20, not 99.
                const auto option = std::find_if(c.options.begin(), c.options.end(),
                                                 [&](const GradeOption& o) { return o.label == expected; });
                EXPECT_EQ(select->value, option->value) << c.name;
            }
        }
    }
    // One activator per digit serves both rows.
    EXPECT_EQ(GradeDigitShortcuts::bindings(points).entries().size(), 10u);
}

TEST(GradeDigitShortcutsTest, DigitsWithModifiersOrReleasedDoNothing)
{
    const ShortcutBindings bindings = GradeDigitShortcuts::bindings(labelled({{"1", 1}}));
    EXPECT_FALSE(press(bindings, Qt::Key_1, Qt::ControlModifier));
    EXPECT_FALSE(press(bindings, Qt::Key_1, Qt::AltModifier));
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier);
    EXPECT_FALSE(bindings.dispatch(release));
    // The last argument marks an auto-repeat from a held key, which enters the grade just like the
    // first press.
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(bindings.dispatch(repeat));
}

TEST(GradeDeleteShortcutsTest, IsTheGradeMatrixGroupsTableBuiltOnce)
{
    const ShortcutBindings& table = GradeDeleteShortcuts::bindings();
    // Equal addresses show that each call hands out the same table and not a fresh copy.
    EXPECT_EQ(&table, &GradeDeleteShortcuts::bindings());
    EXPECT_EQ(table.entries(), shortcutGroup(ShortcutGroupId::gradeMatrix).bindings().entries());
    EXPECT_EQ(press(table, Qt::Key_Backspace), ShortcutIntent(DeleteGradeIntent{}));
    EXPECT_EQ(press(table, Qt::Key_Delete), ShortcutIntent(DeleteGradeIntent{}));
    EXPECT_FALSE(press(table, Qt::Key_Right));
}

}  // namespace
}  // namespace sorvantik
