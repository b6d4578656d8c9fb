/*
 * Declares the app's shortcuts as groups of rows and serves them in two forms: texts for the
 * reference and key tables for the components that react to keys. A binding row feeds both, so its
 * shown keys come from the same activators that trigger it; a note row gives text only. The
 * catalogue is built on first use and then shared, and groups are fetched by their position in it.
 */
#include "app/core/presentation/keyboard/shortcut_catalogue.h"

#include <QStringList>

namespace sorvantik {

namespace {

KeyActivator plain(Qt::Key key)
{
    return KeyActivator{.key = key};
}

ShortcutBinding move(const char* label, Qt::Key key, GridMove to)
{
    return {QString::fromUtf8(label), {plain(key)}, GridMoveIntent{to}};
}

// The key text of a note is free text that no code checks against real bindings, so it must be
// kept in step by hand.
ShortcutNote note(const char* label, const char* keys)
{
    return {QString::fromUtf8(label), QString::fromUtf8(keys)};
}

const char* const gradeDigitsLabel = "Note mit genau dieser Beschriftung eintragen, auch über den Ziffernblock – die "
                                     "Ziffern folgen dem Notensystem der Klasse";

// The order of the groups must match ShortcutGroupId, as shortcutGroup() uses the enumerator as an
// index. A group inserted here without its enumerator at the same place would hand components the
// wrong key table.
std::vector<ShortcutGroup> buildCatalogue()
{
    std::vector<ShortcutGroup> groups;
    groups.push_back({QStringLiteral("Überall"),
                      QStringLiteral("Knöpfe, Felder, Kacheln, Listen"),
                      {
                          note("Zum nächsten / vorigen Element", "Tab / Umschalt+Tab"),
                          note("Auswählen – wie Antippen", "Enter / Leertaste"),
                          note("Dialog oder Blatt schließen", "Esc"),
                      }});
    groups.push_back(
        {QStringLiteral("Raster"),
         QStringLiteral("Notenmatrix und Stundenplan – das Raster ist eine Tab-Station"),
         {
             move("Zelle nach links", Qt::Key_Left, GridMove::left),
             move("Zelle nach rechts", Qt::Key_Right, GridMove::right),
             move("Zelle nach oben", Qt::Key_Up, GridMove::up),
             move("Zelle nach unten", Qt::Key_Down, GridMove::down),
             move("Zeilenanfang", Qt::Key_Home, GridMove::rowStart),
             move("Zeilenende", Qt::Key_End, GridMove::rowEnd),
             note("Raster verlassen", "Tab"),
             ShortcutBinding{
                 QStringLiteral("Stundenplan: Woche mit WebUntis abgleichen"), {plain(Qt::Key_F5)}, SyncWeekIntent{}},
         }});
    groups.push_back({QStringLiteral("Notenmatrix"),
                      QStringLiteral("Auf der fokussierten Zelle"),
                      {
                          note(gradeDigitsLabel, "0–9"),
                          ShortcutBinding{QStringLiteral("Note löschen, mit Rückfrage"),
                                          {plain(Qt::Key_Backspace), plain(Qt::Key_Delete)},
                                          DeleteGradeIntent{}},
                      }});
    // The same key may stand in several groups, because each group makes its own table: the right
    // arrow moves a cell in the grid, goes to the next person here and adds 5 points in the
    // weighting group.
    groups.push_back(
        {QStringLiteral("Schnellbewerten"),
         QStringLiteral("Blättern zwischen den Lernenden"),
         {
             ShortcutBinding{QStringLiteral("Zur nächsten Person"), {plain(Qt::Key_Right)}, NextStudentIntent{}},
             ShortcutBinding{QStringLiteral("Zur vorigen Person"), {plain(Qt::Key_Left)}, PreviousStudentIntent{}},
             note(gradeDigitsLabel, "0–9"),
         }});
    // The step in the intent and the number in the label are written separately, so a change to
    // one needs the other.
    groups.push_back({QStringLiteral("Gewichtung"),
                      QStringLiteral("Gewichtsbalken in „Klasse bearbeiten“"),
                      {
                          ShortcutBinding{QStringLiteral("Anteil um 5 Prozentpunkte erhöhen"),
                                          {plain(Qt::Key_Right), plain(Qt::Key_Up)},
                                          WeightStepIntent{5}},
                          ShortcutBinding{QStringLiteral("Anteil um 5 Prozentpunkte verringern"),
                                          {plain(Qt::Key_Left), plain(Qt::Key_Down)},
                                          WeightStepIntent{-5}},
                      }});
    groups.push_back({QStringLiteral("Vollbild-Flows"),
                      QStringLiteral("Klassendetails, Akte, Schnellbewerten, Sitzplan, Konto"),
                      {
                          ShortcutBinding{QStringLiteral("Zurück – im Sitzplan zuerst die Auswahl aufheben, dann den "
                                                         "Bearbeitungsmodus beenden"),
                                          {plain(Qt::Key_Escape)},
                                          LeaveScreenIntent{}},
                      }});
    return groups;
}

}  // namespace

// The grade deletion row, with Backspace and Delete, gives "Rücktaste / Entf".
QString ShortcutBinding::keys() const
{
    QStringList labels;
    for (const KeyActivator& activator : activators) {
        labels.append(keyLabel(activator));
    }
    return labels.join(QStringLiteral(" / "));
}

ShortcutRow::ShortcutRow(ShortcutNote note)
    : m_row(std::move(note))
{
}

ShortcutRow::ShortcutRow(ShortcutBinding binding)
    : m_row(std::move(binding))
{
}

QString ShortcutRow::label() const
{
    // Both row kinds need a member named label for this generic visitor to compile.
    return std::visit([](const auto& row) { return row.label; }, m_row);
}

QString ShortcutRow::keys() const
{
    if (const ShortcutBinding* bound = binding()) {
        return bound->keys();
    }
    return std::get<ShortcutNote>(m_row).keys;
}

// A row with two activators adds two entries with the same intent. The grid group's eight rows
// give seven entries: six moves and F5, while the Tab note adds none.
ShortcutBindings ShortcutGroup::bindings() const
{
    std::vector<ShortcutBindings::Entry> entries;
    for (const ShortcutRow& row : rows) {
        if (const ShortcutBinding* bound = row.binding()) {
            for (const KeyActivator& activator : bound->activators) {
                entries.emplace_back(activator, bound->intent);
            }
        }
    }
    return ShortcutBindings(std::move(entries));
}

const std::vector<ShortcutGroup>& shortcutCatalogue()
{
    // Built once and never changed afterwards, so references to its groups and rows stay valid
    // while the program runs.
    static const std::vector<ShortcutGroup> catalogue = buildCatalogue();
    return catalogue;
}

const ShortcutGroup& shortcutGroup(ShortcutGroupId id)
{
    // fullScreenFlows has the value 5 and so picks the sixth group; at() throws std::out_of_range
    // for an index beyond the catalogue.
    return shortcutCatalogue().at(static_cast<size_t>(id));
}

}  // namespace sorvantik
