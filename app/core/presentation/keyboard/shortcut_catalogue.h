#pragma once

#include "app/core/presentation/keyboard/key_activator.h"
#include "app/core/presentation/keyboard/shortcut_bindings.h"
#include "app/core/presentation/keyboard/shortcut_intents.h"

#include <QString>

#include <variant>
#include <vector>

namespace sorvantik {

// A row that binds nothing: it documents keys the platform or other components handle.
struct ShortcutNote
{
    QString label;
    QString keys;
};

// A row whose keys raise an intent.
struct ShortcutBinding
{
    QString label;
    std::vector<KeyActivator> activators;
    ShortcutIntent intent;

    // Each activator's label, in order, joined with " / ".
    QString keys() const;
};

// One line of the reference: a note or a binding.
class ShortcutRow
{
public:
    ShortcutRow(ShortcutNote note);
    ShortcutRow(ShortcutBinding binding);

    QString label() const;
    QString keys() const;
    // Null for a note.
    const ShortcutBinding* binding() const { return std::get_if<ShortcutBinding>(&m_row); }

private:
    std::variant<ShortcutNote, ShortcutBinding> m_row;
};

struct ShortcutGroup
{
    QString title;
    QString description;
    std::vector<ShortcutRow> rows;

    // Every activator of every binding row, in row order, to the row's intent; notes add nothing.
    ShortcutBindings bindings() const;
};

// The groups of the catalogue, in its order.
enum class ShortcutGroupId { everywhere, grid, gradeMatrix, quickGrading, weighting, fullScreenFlows };

// Every keyboard shortcut of the app, declared once: the live key tables and the reference.
const std::vector<ShortcutGroup>& shortcutCatalogue();
const ShortcutGroup& shortcutGroup(ShortcutGroupId id);

}  // namespace sorvantik
