/*
 * Compares the German key labels and the shortcut catalogue with written-out tables, then checks
 * which bindings the groups yield and how a key event is matched to them. The rows of a group
 * serve two purposes: keys() and label() give the text, and bindings() turns the rows that bind
 * keys into the entries dispatch() looks through. A changed row therefore has to be changed in the
 * list test and, if it binds keys, in the bindings test as well.
 */
#include "app/core/presentation/keyboard/key_activator.h"
#include "app/core/presentation/keyboard/shortcut_bindings.h"
#include "app/core/presentation/keyboard/shortcut_catalogue.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(KeyLabelTest, NamesModifiersInTheirOrderThenTheKey)
{
    struct Case
    {
        KeyActivator activator;
        const char* expected;
    };
    // Modifiers left out stay off. Those given must follow the order in which KeyActivator
    // declares them, as C++ requires of designated initialisers; the label uses the same order, so
    // Control comes before Meta, Alt and Shift.
    const Case cases[] = {
        {{.key = Qt::Key_Left}, "Pfeil links"},
        {{.key = Qt::Key_Right}, "Pfeil rechts"},
        {{.key = Qt::Key_Up}, "Pfeil hoch"},
        {{.key = Qt::Key_Down}, "Pfeil runter"},
        {{.key = Qt::Key_Home}, "Pos1"},
        {{.key = Qt::Key_End}, "Ende"},
        {{.key = Qt::Key_Escape}, "Esc"},
        {{.key = Qt::Key_Backspace}, "Rücktaste"},
        {{.key = Qt::Key_Delete}, "Entf"},
        {{.key = Qt::Key_Return}, "Enter"},
        {{.key = Qt::Key_Space}, "Leertaste"},
        {{.key = Qt::Key_Tab}, "Tab"},
        {{.key = Qt::Key_Left, .control = true}, "Strg+Pfeil links"},
        {{.key = Qt::Key_Left, .control = true, .meta = true, .alt = true, .shift = true},
         "Strg+Cmd+Alt+Umschalt+Pfeil links"},
        {{.key = Qt::Key_Home, .alt = true, .shift = true}, "Alt+Umschalt+Pos1"},
        {{.key = Qt::Key_Tab, .meta = true}, "Cmd+Tab"},
        // Keys without a German name keep the platform's label.
        {{.key = Qt::Key_A}, "A"},
        {{.key = Qt::Key_F5, .control = true}, "Strg+F5"},
    };
    for (const Case& c : cases) {
        // The literals hold UTF-8, so reading them as Latin-1 would split the "ü" of "Rücktaste"
        // into two characters.
        EXPECT_EQ(keyLabel(c.activator), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(ShortcutCatalogueTest, ListsTheSixGroupsInOrderWithEveryRow)
{
    struct Row
    {
        const char* keys;
        const char* label;
    };
    struct Group
    {
        const char* title;
        const char* description;
        std::vector<Row> rows;
    };
    // Shared by the two groups that take grades. The row is text only: the bindings test expects
    // no digit keys in either group.
    const char* digits = "Note mit genau dieser Beschriftung eintragen, auch über den Ziffernblock – die Ziffern "
                         "folgen dem Notensystem der Klasse";
    // The order matters, since groups and rows are compared by index.
    const std::vector<Group> expected = {
        {"Überall",
         "Knöpfe, Felder, Kacheln, Listen",
         {{"Tab / Umschalt+Tab", "Zum nächsten / vorigen Element"},
          {"Enter / Leertaste", "Auswählen – wie Antippen"},
          {"Esc", "Dialog oder Blatt schließen"}}},
        {"Raster",
         "Notenmatrix und Stundenplan – das Raster ist eine Tab-Station",
         {{"Pfeil links", "Zelle nach links"},
          {"Pfeil rechts", "Zelle nach rechts"},
          {"Pfeil hoch", "Zelle nach oben"},
          {"Pfeil runter", "Zelle nach unten"},
          {"Pos1", "Zeilenanfang"},
          {"Ende", "Zeilenende"},
          {"Tab", "Raster verlassen"},
          {"F5", "Stundenplan: Woche mit WebUntis abgleichen"}}},
        {"Notenmatrix",
         "Auf der fokussierten Zelle",
         {{"0–9", digits}, {"Rücktaste / Entf", "Note löschen, mit Rückfrage"}}},
        {"Schnellbewerten",
         "Blättern zwischen den Lernenden",
         {{"Pfeil rechts", "Zur nächsten Person"}, {"Pfeil links", "Zur vorigen Person"}, {"0–9", digits}}},
        {"Gewichtung",
         "Gewichtsbalken in „Klasse bearbeiten“",
         {{"Pfeil rechts / Pfeil hoch", "Anteil um 5 Prozentpunkte erhöhen"},
          {"Pfeil links / Pfeil runter", "Anteil um 5 Prozentpunkte verringern"}}},
        {"Vollbild-Flows",
         "Klassendetails, Akte, Schnellbewerten, Sitzplan, Konto",
         {{"Esc", "Zurück – im Sitzplan zuerst die Auswahl aufheben, dann den Bearbeitungsmodus beenden"}}},
    };
    const auto& catalogue = shortcutCatalogue();
    // Has to stop the test on a mismatch, because the loop indexes the catalogue by the expected
    // size. The row count below is asserted for the same reason.
    ASSERT_EQ(catalogue.size(), expected.size());
    for (size_t g = 0; g < expected.size(); ++g) {
        const ShortcutGroup& group = catalogue[g];
        EXPECT_EQ(group.title, QString::fromUtf8(expected[g].title));
        EXPECT_EQ(group.description, QString::fromUtf8(expected[g].description)) << expected[g].title;
        ASSERT_EQ(group.rows.size(), expected[g].rows.size()) << expected[g].title;
        for (size_t r = 0; r < group.rows.size(); ++r) {
            EXPECT_EQ(group.rows[r].keys(), QString::fromUtf8(expected[g].rows[r].keys)) << expected[g].title;
            EXPECT_EQ(group.rows[r].label(), QString::fromUtf8(expected[g].rows[r].label)) << expected[g].title;
        }
    }
    // Comparing addresses shows that shortcutGroup() hands out the catalogue's own entry and not a
    // copy, and that weighting is the fifth group.
    EXPECT_EQ(&shortcutGroup(ShortcutGroupId::weighting), &catalogue[4]);
}

// Right and Left mean different things in the grid, in quick grading and in weighting, so bindings
// are built for one group at a time.
TEST(ShortcutCatalogueTest, EachGroupBindsOnlyItsBindingRowsInRowOrder)
{
    using Entries = std::vector<std::pair<Qt::Key, ShortcutIntent>>;
    struct Case
    {
        ShortcutGroupId group;
        Entries expected;
    };
    // A row naming two keys yields two entries with the same intent: "Pfeil rechts / Pfeil hoch"
    // becomes Right and Up, both with a step of 5. Rows that only describe a key yield none, so
    // the grid has eight rows but seven entries, Tab being left out.
    const Case cases[] = {
        {ShortcutGroupId::everywhere, {}},
        {ShortcutGroupId::grid,
         {{Qt::Key_Left, GridMoveIntent{GridMove::left}},
          {Qt::Key_Right, GridMoveIntent{GridMove::right}},
          {Qt::Key_Up, GridMoveIntent{GridMove::up}},
          {Qt::Key_Down, GridMoveIntent{GridMove::down}},
          {Qt::Key_Home, GridMoveIntent{GridMove::rowStart}},
          {Qt::Key_End, GridMoveIntent{GridMove::rowEnd}},
          {Qt::Key_F5, SyncWeekIntent{}}}},
        {ShortcutGroupId::gradeMatrix,
         {{Qt::Key_Backspace, DeleteGradeIntent{}}, {Qt::Key_Delete, DeleteGradeIntent{}}}},
        {ShortcutGroupId::quickGrading,
         {{Qt::Key_Right, NextStudentIntent{}}, {Qt::Key_Left, PreviousStudentIntent{}}}},
        {ShortcutGroupId::weighting,
         {{Qt::Key_Right, WeightStepIntent{5}},
          {Qt::Key_Up, WeightStepIntent{5}},
          {Qt::Key_Left, WeightStepIntent{-5}},
          {Qt::Key_Down, WeightStepIntent{-5}}}},
        {ShortcutGroupId::fullScreenFlows, {{Qt::Key_Escape, LeaveScreenIntent{}}}},
    };
    for (const Case& c : cases) {
        const ShortcutBindings bindings = shortcutGroup(c.group).bindings();
        // The cast is needed because a scoped enum has no stream output of its own. The assertion
        // comes before the loop, which indexes the entries by the expected size.
        ASSERT_EQ(bindings.entries().size(), c.expected.size()) << int(c.group);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Every activator of the catalogue has all modifiers off.
            EXPECT_EQ(bindings.entries()[i].first, KeyActivator{.key = c.expected[i].first}) << int(c.group);
            EXPECT_EQ(bindings.entries()[i].second, c.expected[i].second) << int(c.group) << " " << i;
        }
    }
}

TEST(ShortcutBindingsTest, DispatchIgnoresTheKeypadAndRepeatsButNotModifiersOrReleases)
{
    const ShortcutBindings bindings = shortcutGroup(ShortcutGroupId::grid).bindings();
    struct Case
    {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        // Empty when the event matches no binding.
        std::optional<ShortcutIntent> expected;
    };
    // The keypad flag only tells where a key sits, and on macOS Qt sets it for the arrow keys too,
    // so it must not prevent a match. Shift or Control does prevent one, as the bindings have
    // their modifiers off. A repeat matches, so a held key keeps moving. Escape fails because the
    // grid group does not bind it, and a release fails although Left is bound.
    const Case cases[] = {
        {QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, false, GridMoveIntent{GridMove::left}},
        {QEvent::KeyPress, Qt::Key_Left, Qt::KeypadModifier, false, GridMoveIntent{GridMove::left}},
        {QEvent::KeyPress, Qt::Key_End, Qt::NoModifier, true, GridMoveIntent{GridMove::rowEnd}},
        {QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier, false, std::nullopt},
        {QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier, false, std::nullopt},
        {QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, false, std::nullopt},
        {QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // The event is built by hand and passed straight to dispatch(), so the test needs no
        // window and no focus.
        const QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
        EXPECT_EQ(bindings.dispatch(event), c.expected) << c.key << " " << c.modifiers.toInt();
    }
}

}  // namespace
}  // namespace sorvantik
